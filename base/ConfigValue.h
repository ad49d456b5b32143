#pragma once

#include <cstdint>
#include <string>

namespace gesk {

// One typed settings value. Only the field of its type is meaningful; a typed
// setter writes the key, the type and that field and leaves the others.
struct CConfigValue {
  enum : int32_t { kNone = 0, kBool = 1, kStr = 2, kReal = 3, kNum = 4 };

  std::string key;
  int32_t type = kNone;
  uint8_t boolValue = 0;
  std::string strValue;  // UTF-8, as in the file
  double realValue = 0.0;
  int32_t numValue = 0;

  void SetBool(std::string k, bool flag);
  // The text is UTF-8 already.
  void SetStr(std::string k, std::string text);
  void SetStrFromSjis(std::string k, std::string text);
  void SetReal(std::string k, double value);
  void SetNum(std::string k, int32_t value);
};

}  // namespace gesk
