/*
 * Puts the object XML of one layer into a document of its own and takes it out again. Saving
 * builds the whole tree in memory before the output is opened; loading parses the whole file
 * before the layer is touched. Both pass a null packer and an empty prefix, which selects the form
 * without chunks.
 */
#include "vector/VectorFile.h"

#include <tinyxml.h>

#include "base/ReplaceFile.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"
#include "vector/VectorXml.h"

namespace gesk {

bool BuildVectorFileXml(int32_t width, int32_t height, CMangaLayer& layer, TiXmlDocument& xml) {
  xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("VL");
  root->SetAttribute("w", IntToString(width));
  root->SetAttribute("h", IntToString(height));
  WriteVectorObjects(layer, *root, nullptr, std::string());
  xml.LinkEndChild(root);
  return true;
}

bool SaveVectorFile(int32_t width, int32_t height, CMangaLayer& layer, const std::string& path) {
  TiXmlDocument xml;
  BuildVectorFileXml(width, height, layer, xml);
  CReplaceFile file;
  if (!file.Open(path) || !xml.SaveFile(file.Stream())) return false;
  return file.Commit();
}

bool ReadVectorFileXml(CMangaLayer& layer, const TiXmlDocument& xml, const CFontList* fonts,
                       TProgressCallback progress) {
  const TiXmlElement* root = xml.FirstChildElement("VL");
  if (!root) return false;
  // The root's "w" and "h" are not looked at, so nothing here scales the objects to another canvas
  // size.
  return ReadVectorObjects(layer, *root, nullptr, std::string(), fonts, progress);
}

bool LoadVectorFile(CMangaLayer& layer, const std::string& path, const CFontList* fonts,
                    TProgressCallback progress) {
  TiXmlDocument xml;
  if (!XmlLoadFile(xml, path)) return false;
  return ReadVectorFileXml(layer, xml, fonts, progress);
}

}  // namespace gesk
