/*
 * Fills settings values in place; Shift_JIS text is converted first and then stored by the same
 * setter as UTF-8 text, so both routes leave UTF-8 in strValue.
 */
#include "base/ConfigValue.h"

#include <utility>

#include "base/TextConvert.h"

namespace gesk {

void CConfigValue::SetBool(std::string k, bool flag) {
  key = std::move(k);
  type = kBool;
  // Stored as exactly 0 or 1.
  boolValue = flag ? 1 : 0;
}

void CConfigValue::SetStr(std::string k, std::string text) {
  key = std::move(k);
  type = kStr;
  strValue = std::move(text);
}

void CConfigValue::SetStrFromSjis(std::string k, std::string text) {
  SetStr(std::move(k), SjisToUtf8(text));
}

void CConfigValue::SetReal(std::string k, double value) {
  key = std::move(k);
  type = kReal;
  realValue = value;
}

void CConfigValue::SetNum(std::string k, int32_t value) {
  key = std::move(k);
  type = kNum;
  numValue = value;
}

}  // namespace gesk
