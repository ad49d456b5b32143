#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace gesk {

// Helpers every XML reader and writer uses on top of TinyXML. Element and
// attribute names are matched as exact byte strings; attribute text is UTF-8
// in the file and Shift_JIS inside the program.

// The number of child elements of node with that name.
int XmlCountChildren(const TiXmlNode* node, const std::string& name);
// The child element with that name at index n among its namesakes, in
// document order; null when there are fewer or n is negative.
TiXmlElement* XmlNthChild(TiXmlNode* node, const std::string& name, int n);
const TiXmlElement* XmlNthChild(const TiXmlNode* node, const std::string& name, int n);
// The attribute's text as stored (UTF-8); the empty text when absent.
std::string XmlGetAttribute(const TiXmlElement* element, const std::string& name);
// The same converted to Shift_JIS.
std::string XmlGetAttributeSjis(const TiXmlElement* element, const std::string& name);
// Sets the attribute to the UTF-8 form of a Shift_JIS text.
void XmlSetAttributeSjis(TiXmlElement* element, const std::string& name, const std::string& text);

// Nesting deeper than this is refused by XmlParseText and XmlLoadFile: the
// parser descends recursively, and a hostile file must not exhaust the stack.
inline constexpr int kXmlMaxDepth = 256;
// An element with more attributes than this is refused too: the parser
// checks each new attribute against all earlier ones of its element, and a
// hostile file must not keep it busy for hours.
inline constexpr int kXmlMaxAttributes = 1024;

// The deepest element nesting TinyXML's parser reaches in a NUL-terminated
// text (size bytes before the NUL), told without recursion; INT_MAX for a text
// whose reading depends on its encoding, that uses markup the parser reads
// in more than one way (unquoted attribute values, odd XML declarations) or
// that has an element of more than kXmlMaxAttributes attributes.
int XmlNestingDepth(const char* text, size_t size);

// Parses XML text the way TinyXML's own file reader does (line ends made LF,
// the text ending at a NUL byte), but always as UTF-8, since that is what the
// program's files hold: a character reference then gives its character even
// in a file without a declaration (detected, such a file would be read byte by
// byte, and "&#x3042;" would give "B"). Before that it makes sure that
// XmlNestingDepth can tell its nesting and finds it no deeper than
// kXmlMaxDepth (which also refuses too many attributes), and with the parser kept inside the
// buffer. Use these rather than TiXmlDocument::LoadFile or Parse on text from outside. A refused or
// malformed text leaves doc empty and gives false.
bool XmlParseText(TiXmlDocument& doc, const char* data, size_t size);

// The largest file XmlLoadFile reads unless its caller sets another limit:
// the parser's tree takes many times the size of its text.
inline constexpr int32_t kXmlMaxFileSize = 64 << 20;

// The same for a whole file; a missing or unreadable file, and one larger
// than maxSize (refused before it is read), also give false.
bool XmlLoadFile(TiXmlDocument& doc, const std::string& path, int32_t maxSize = kXmlMaxFileSize);

// Where XmlParseText places the text it hands to the parser: given the text
// and its size (the terminating NUL bytes included), it returns the copy the
// parser reads, which stays valid until its next call. Null (the default)
// lets the parser read the text where it was prepared. The fuzz targets place
// the text right before an inaccessible page, so that a read past its end
// faults even inside the library, which carries no sanitizer checks.
using XmlTextPlacement = const char* (*)(const char* text, size_t size);
void SetXmlTextPlacement(XmlTextPlacement placement);

}  // namespace gesk
