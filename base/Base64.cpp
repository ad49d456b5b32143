/*
 * Converts between bytes and text in groups of three bytes and four characters, where each
 * character carries 6 bits of a 24-bit group, highest bits first. The decoding table is built at
 * compile time from the encoder's alphabet, so the two directions cannot drift apart.
 */
#include "base/Base64.h"

#include <array>

namespace gesk {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<uint8_t, 256> kValue = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return t;
}();

}  // namespace

std::string Base64Encode(const void* data, int32_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  std::string text;
  text.reserve((n + 2) / 3 * 4);
  for (size_t i = 0; i < n; i += 3) {
    const size_t left = n - i;
    const uint32_t group = uint32_t(p[i]) << 16 | (left > 1 ? uint32_t(p[i + 1]) << 8 : 0) |
                           (left > 2 ? uint32_t(p[i + 2]) : 0);
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 63];
    // One leftover byte gives two characters and "==", two give three and "=": the single byte
    // 0x4D becomes "TQ==".
    text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

bool Base64Decode(const char* text, int32_t length, std::vector<uint8_t>& out) {
  if (length < 4) return false;
  const size_t n = static_cast<size_t>(length);
  size_t size = n / 4 * 3;
  // Each comparison counts as 0 or 1, so "TQ==" gives 3 - 2 = 1 byte. The length check above keeps
  // n - 3 from wrapping below zero.
  for (size_t i = n - 3; i < n; ++i) size -= text[i] == '=';
  out.assign(size, 0);
  // Only whole groups reach bytes below 3 * (n / 4); bits past `size` are
  // dropped.
  for (size_t g = 0; g < n / 4; ++g) {
    const uint8_t* c = reinterpret_cast<const uint8_t*>(text) + 4 * g;
    const uint32_t bits = uint32_t(kValue[c[0]]) << 18 | uint32_t(kValue[c[1]]) << 12 |
                          uint32_t(kValue[c[2]]) << 6 | kValue[c[3]];
    for (size_t k = 0; k < 3 && 3 * g + k < size; ++k) {
      out[3 * g + k] = static_cast<uint8_t>(bits >> (16 - 8 * k));
    }
  }
  return true;
}

}  // namespace gesk
