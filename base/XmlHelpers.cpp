#include "base/XmlHelpers.h"

#include <cstring>

#include "base/FileRead.h"
#include "base/TextConvert.h"

namespace gesk {

namespace {

constexpr size_t kParsePadding = 16;

// The deepest element nesting of a text, counted from its tags. Markup that
// is not an element ("<?", "<!") and closing tags are told apart by their
// second byte; the count may overestimate inside comments, never underestimate.
int NestingDepth(const char* text) {
  int depth = 0, deepest = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '<') {
      if (p[1] == '/') {
        --depth;
      } else if (p[1] != '?' && p[1] != '!') {
        deepest = depth + 1 > deepest ? depth + 1 : deepest;
        ++depth;
      }
    } else if (p[0] == '/' && p[1] == '>') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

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
  if (NestingDepth(text.c_str()) > kXmlMaxDepth) return false;
  // The parser can step up to a few bytes past the terminating NUL (a
  // multi-byte lead byte or an entity at the very end); zero padding keeps
  // those steps inside the buffer, where they read the end again.
  text.append(kParsePadding, '\0');
  doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (doc.Error()) {
    doc.Clear();
    return false;
  }
  return true;
}

bool XmlLoadFile(TiXmlDocument& doc, const std::string& path) {
  doc.Clear();
  CFileRead file;
  if (!file.Load(path)) return false;
  return XmlParseText(doc, reinterpret_cast<const char*>(file.GetData()),
                      static_cast<size_t>(file.GetSize()));
}

}  // namespace gesk
