/*
 * Writes a list of named colours as XML and reads it back from a file or from text in memory. Both
 * loaders parse into a document first and then share one reader, so the caller's list is not
 * touched until the parse has succeeded. Names go through the Sjis attribute helpers in both
 * directions, while channels are decimal text.
 */
#include "fileio/PaletteFile.h"

#include <tinyxml.h>

#include "base/NumberParse.h"
#include "base/ReplaceFile.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"

namespace gesk {

namespace {

// A channel as stored: its low 8 bits; false for a malformed number.
bool ReadChannel(const TiXmlElement* element, const char* name, uint32_t& channel) {
  int32_t value = 0;
  if (!TryParseInt32(XmlGetAttribute(element, name), value)) return false;
  // The cast comes before the mask so that negative numbers wrap in a defined way: -1 becomes
  // 0xFFFFFFFF and then 255, and 300 becomes 44.
  channel = uint32_t(value) & 0xFFu;
  return true;
}

bool ReadPalette(const TiXmlDocument& xml, std::vector<CMangaPalette>& list) {
  const TiXmlElement* root = xml.RootElement();
  // This test must stay ahead of the clear, or a foreign XML file would empty the caller's list.
  if (root == nullptr || root->ValueStr() != "Palette") return true;
  list.clear();
  for (const TiXmlElement* e = root->FirstChildElement("Color"); e;
       e = e->NextSiblingElement("Color")) {
    uint32_t r = 0, g = 0, b = 0;
    // One malformed channel drops this colour alone; the others still load in file order.
    if (!ReadChannel(e, "r", r) || !ReadChannel(e, "g", g) || !ReadChannel(e, "b", b)) continue;
    CMangaPalette entry;
    // Red 18, green 52 and blue 86 pack to 0xFF123456; SavePaletteFile takes them apart with the
    // same shifts.
    entry.color = 0xFF000000u | (r << 16) | (g << 8) | b;
    entry.name = XmlGetAttributeSjis(e, "name");
    list.push_back(std::move(entry));
  }
  return true;
}

}  // namespace

bool SavePaletteFile(const std::string& path, const std::vector<CMangaPalette>& list) {
  TiXmlDocument xml;
  xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("Palette");
  for (const CMangaPalette& entry : list) {
    auto* element = new TiXmlElement("Color");
    element->SetAttribute("r", IntToString(int((entry.color >> 16) & 0xFF)));
    element->SetAttribute("g", IntToString(int((entry.color >> 8) & 0xFF)));
    element->SetAttribute("b", IntToString(int(entry.color & 0xFF)));
    XmlSetAttributeSjis(element, "name", entry.name);
    root->LinkEndChild(element);
  }
  xml.LinkEndChild(root);
  CReplaceFile file;
  // Commit is reached only once the document was written in full; the early return leaves the old
  // file standing.
  if (!file.Open(path) || !xml.SaveFile(file.Stream())) return false;
  return file.Commit();
}

bool LoadPaletteFile(const std::string& path, std::vector<CMangaPalette>& list) {
  TiXmlDocument xml;
  if (!XmlLoadFile(xml, path)) return false;
  return ReadPalette(xml, list);
}

bool LoadPaletteText(const char* text, size_t size, std::vector<CMangaPalette>& list) {
  TiXmlDocument xml;
  if (!XmlParseText(xml, text, size)) return false;
  return ReadPalette(xml, list);
}

}  // namespace gesk
