#include "filters/CloudSand.h"

#include "base/CallLog.h"

namespace gesk {

void SetPatternSeed(int32_t seed) { StandInCalls().Add("SetPatternSeed", {double(seed)}); }

bool CloudPattern32(const TFilterArea*, CImageTile32&, uint32_t colorA, uint32_t colorB) {
  StandInCalls().Add("CloudPattern32", {double(colorA), double(colorB)});
  return true;
}

bool SandPattern32(const TFilterArea*, CImageTile32&, uint32_t colorA, uint32_t colorB) {
  StandInCalls().Add("SandPattern32", {double(colorA), double(colorB)});
  return true;
}

bool CloudPattern8(const TFilterArea*, CImageTile8&, uint8_t valueA, uint8_t valueB) {
  StandInCalls().Add("CloudPattern8", {double(valueA), double(valueB)});
  return true;
}

bool SandPattern8(const TFilterArea*, CImageTile8&, uint8_t valueA, uint8_t valueB) {
  StandInCalls().Add("SandPattern8", {double(valueA), double(valueB)});
  return true;
}

}  // namespace gesk
