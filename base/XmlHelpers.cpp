#include "base/XmlHelpers.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/FileRead.h"
#include "base/TextConvert.h"

namespace gesk {

namespace {

constexpr size_t kParsePadding = 16;

constexpr int kRefused = INT_MAX;

XmlTextPlacement g_placement = nullptr;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The parser takes every byte from 127 up as a letter.
bool IsNameStart(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 127 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

bool StartsWith(const char* p, const char* prefix) {
  return strncmp(p, prefix, strlen(prefix)) == 0;
}

// Moves p past the next occurrence of end; false when there is none.
bool SkipPast(const char*& p, const char* end) {
  const char* found = strstr(p, end);
  if (found == nullptr) return false;
  p = found + strlen(end);
  return true;
}

// The parser reads UTF-8 text a character at a time, so a lead byte takes the
// bytes after it along even when they are a quote or '<', and it skips
// byte-order marks as white space. Elsewhere it reads byte by byte. A text in
// which that makes a difference (a lead byte followed by an ASCII byte, a
// byte-order mark other than at the very start) cannot be followed ahead of
// the parser without knowing its encoding, and is refused.
bool EncodingNeutral(const char* text, size_t size) {
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < size; ++i) {
    if (u[i] < 0xC0) continue;
    const size_t length = u[i] < 0xE0 ? 2 : u[i] < 0xF0 ? 3 : 4;
    for (size_t j = 1; j < length; ++j) {
      if (i + j >= size || u[i + j] < 0x80) return false;
    }
    const bool mark = u[i] == 0xEF && ((u[i + 1] == 0xBB && u[i + 2] == 0xBF) ||
                                       (u[i + 1] == 0xBF && u[i + 2] >= 0xBE));
    if (mark && (i != 0 || u[i + 1] != 0xBB)) return false;
  }
  return true;
}

// A character reference as the parser reads it in text and attribute values:
// it takes everything from "&#" up to the next ';' as one character (or stops
// with an error when there is no ';'), even '<' and quotes. p at '&'; false
// when there is no ';'.
bool SkipCharacterReference(const char*& p) {
  p += 2;
  return SkipPast(p, ";");
}

// An attribute as the parser reads it: a name, '=' and a quoted value (it
// also takes unquoted values; those are refused here). false when p does not
// hold one; p is left after the closing quote.
bool SkipAttribute(const char*& p, bool plainValue) {
  if (!IsNameStart(*p)) return false;
  while (IsNameChar(*p)) ++p;
  while (IsSpace(*p)) ++p;
  if (*p != '=') return false;
  ++p;
  while (IsSpace(*p)) ++p;
  if (*p != '"' && *p != '\'') return false;
  const char quote = *p++;
  while (*p != quote) {
    if (*p == '\0') return false;
    if (plainValue && (*p == '"' || *p == '\'' || *p == '>' || *p == '&' || IsSpace(*p))) {
      return false;
    }
    if (p[0] == '&' && p[1] == '#') {
      if (!SkipCharacterReference(p)) return false;
    } else {
      ++p;
    }
  }
  ++p;
  return true;
}

// An XML declaration, p at "<?xml". The parser reads the attributes it knows
// (version, encoding, standalone) as attributes and everything else word by
// word up to a space or '>'; both readings end at the same '>' only when the
// values hold no quotes, spaces, '>' or '&' and each attribute is followed by a
// space or the end. Anything else is refused (false).
bool SkipDeclaration(const char*& p) {
  p += 5;
  for (;;) {
    while (IsSpace(*p)) ++p;
    if (*p == '>') return ++p, true;
    if (p[0] == '?' && p[1] == '>') return p += 2, true;
    if (!SkipAttribute(p, true)) return false;
    if (!IsSpace(*p) && *p != '>' && !(p[0] == '?' && p[1] == '>')) return false;
  }
}

// A start tag, p at '<' before a name: 1 when it opens an element, 0 when it
// closes itself ("/>"), -1 when it is not one the parser reads without error
// or has more than kXmlMaxAttributes attributes.
int SkipStartTag(const char*& p) {
  for (++p; IsNameChar(*p); ++p) {
  }
  for (int attributes = 0;; ++attributes) {
    while (IsSpace(*p)) ++p;
    if (*p == '>') return ++p, 1;
    if (*p == '/') return p[1] == '>' ? (p += 2, 0) : -1;
    if (attributes == kXmlMaxAttributes || !SkipAttribute(p, false)) return -1;
  }
}

}  // namespace

// Found by reading the text's markup the way the parser does: text runs
// to the next '<' outside character references, comments to "-->", CDATA to
// "]]>", other unknown markup to '>', attribute values to their closing
// quote, and a closing tag outside every element is unknown markup too. A text
// this reading cannot follow gives kRefused. Where the parser itself stops
// with an error, whatever is read after it does no harm.
int XmlNestingDepth(const char* text, size_t size) {
  if (!EncodingNeutral(text, size)) return kRefused;
  const char* p = text;
  if (StartsWith(p, "\xEF\xBB\xBF")) p += 3;
  int depth = 0, deepest = 0;
  while (*p != '\0') {
    if (*p != '<') {
      if (p[0] == '&' && p[1] == '#') {
        if (!SkipCharacterReference(p)) break;
      } else {
        ++p;
      }
      continue;
    }
    if (p[1] == '/') {
      if (depth > 0) --depth;
      if (!SkipPast(p, ">")) break;
    } else if (p[1] == '?' && strncasecmp(p + 2, "xml", 3) == 0) {
      if (!SkipDeclaration(p)) return kRefused;
    } else if (StartsWith(p, "<!--")) {
      p += 4;
      if (!SkipPast(p, "-->")) break;
    } else if (StartsWith(p, "<![CDATA[")) {
      p += 9;
      if (!SkipPast(p, "]]>")) break;
    } else if (IsNameStart(p[1])) {
      const int opened = SkipStartTag(p);
      if (opened < 0) return kRefused;
      depth += opened;
      deepest = std::max(deepest, depth);
    } else if (!SkipPast(p, ">")) {
      break;
    }
  }
  return deepest;
}

int XmlCountChildren(const TiXmlNode* node, const std::string& name) {
  int count = 0;
  if (node == nullptr) return 0;
  for (const TiXmlElement* e = node->FirstChildElement(name.c_str()); e != nullptr;
       e = e->NextSiblingElement(name.c_str())) {
    ++count;
  }
  return count;
}

const TiXmlElement* XmlNthChild(const TiXmlNode* node, const std::string& name, int n) {
  if (node == nullptr || n < 0) return nullptr;
  const TiXmlElement* e = node->FirstChildElement(name.c_str());
  for (; e != nullptr && n > 0; --n) e = e->NextSiblingElement(name.c_str());
  return e;
}

TiXmlElement* XmlNthChild(TiXmlNode* node, const std::string& name, int n) {
  return const_cast<TiXmlElement*>(XmlNthChild(static_cast<const TiXmlNode*>(node), name, n));
}

std::string XmlGetAttribute(const TiXmlElement* element, const std::string& name) {
  if (element == nullptr) return "";
  const char* value = element->Attribute(name.c_str());
  return value != nullptr ? value : "";
}

std::string XmlGetAttributeSjis(const TiXmlElement* element, const std::string& name) {
  return Utf8ToSjis(XmlGetAttribute(element, name));
}

void XmlSetAttributeSjis(TiXmlElement* element, const std::string& name, const std::string& text) {
  element->SetAttribute(name.c_str(), SjisToUtf8(text).c_str());
}

bool XmlParseText(TiXmlDocument& doc, const char* data, size_t size) {
  doc.Clear();
  // Line ends become LF, as TinyXML's file reader makes them; the text ends
  // at the first NUL byte.
  size = strnlen(data, size);
  std::string text;
  text.reserve(size + kParsePadding);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\r') {
      text += '\n';
      if (i + 1 < size && data[i + 1] == '\n') ++i;
    } else {
      text += data[i];
    }
  }
  if (XmlNestingDepth(text.c_str(), text.size()) > kXmlMaxDepth) return false;
  // The parser can step up to a few bytes past the terminating NUL (a
  // multi-byte lead byte or an entity at the very end); zero padding keeps
  // those steps inside the buffer, where they read the end again.
  text.append(kParsePadding, '\0');
  const char* parsed =
      g_placement != nullptr ? g_placement(text.c_str(), text.size() + 1) : text.c_str();
  doc.Parse(parsed, nullptr, TIXML_ENCODING_UTF8);
  if (doc.Error()) {
    doc.Clear();
    return false;
  }
  return true;
}

bool XmlLoadFile(TiXmlDocument& doc, const std::string& path, int32_t maxSize) {
  doc.Clear();
  CFileRead file;
  if (!file.Load(path, maxSize)) return false;
  return XmlParseText(doc, reinterpret_cast<const char*>(file.GetData()),
                      static_cast<size_t>(file.GetSize()));
}

void SetXmlTextPlacement(XmlTextPlacement placement) { g_placement = placement; }

}  // namespace gesk
