/*
 * Hashes a time's text with a fixed suffix; changing the suffix would make check values written
 * earlier stop matching.
 */
#include "fileio/TimeHash.h"

#include "base/MD5Hash.h"

namespace gesk {

namespace {

constexpr const char* kTimeSalt = "quartz_lemon";

}  // namespace

std::string MakeTimeHash(const std::string& timeText) {
  return Md5HexOfString(timeText + kTimeSalt);
}

bool CheckTimeHash(const std::string& timeText, const std::string& hash) {
  return MakeTimeHash(timeText) == hash;
}

}  // namespace gesk
