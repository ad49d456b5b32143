#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/XmlHelpers.h"
#include "fuzz/FuzzSupport.h"

// The element nesting of what the parser built; it keeps the nodes it made
// before an error, so this shows how deep it went.
inline int FuzzXmlElementDepth(const TiXmlNode* node) {
  int deepest = 0;
  for (const TiXmlNode* c = node->FirstChild(); c != nullptr; c = c->NextSibling()) {
    deepest = std::max(deepest, FuzzXmlElementDepth(c) + (c->ToElement() != nullptr ? 1 : 0));
  }
  return deepest;
}

// One input for the nesting check ahead of the parser: when it tells a depth,
// the parser goes no deeper. An element whose start tag failed is in the tree
// without having been counted as open, hence the + 1. Inputs are small, so
// parsing them directly cannot exhaust the stack.
inline bool FuzzXmlNestingHolds(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strnlen(text.c_str(), text.size()));
  const int bound = gesk::XmlNestingDepth(text.c_str(), text.size());
  if (bound == INT_MAX) return true;
  text.append(16, '\0');
  TiXmlDocument doc;
  // Parsed as XmlParseText parses it: as UTF-8.
  doc.Parse(PlaceBeforeGuardPage(text.c_str(), text.size() + 1), nullptr, TIXML_ENCODING_UTF8);
  return FuzzXmlElementDepth(&doc) <= bound + 1;
}
