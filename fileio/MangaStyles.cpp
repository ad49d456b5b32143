// The recent page sizes and "style.xml" (MangaStyles.h).

#include "fileio/MangaStyles.h"

#include <tinyxml.h>

#include <cmath>
#include <filesystem>

#include "base/NumberParse.h"
#include "base/ReplaceFile.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"

namespace gesk {

// Saving normalises an unknown unit: code 7 is written as "pixel" and reads back as 0.
std::string StyleUnitToString(int32_t unit) {
  switch (unit) {
    case 1:
      return "cm";
    case 2:
      return "inch";
    default:
      return "pixel";
  }
}

int32_t StyleUnitFromString(const std::string& text) {
  if (text == "cm") return 1;
  if (text == "inch") return 2;
  return 0;
}

bool CMangaStyles::Save(const std::string& path) const {
  TiXmlDocument xml;
  // A linked TinyXML node belongs to its parent, so nothing made with new here is deleted by hand;
  // the document frees the whole tree.
  xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("Styles");
  for (const TMangaStyle& style : styles_) {
    auto* element = new TiXmlElement("Style");
    element->SetAttribute("width", RealToString(style.width));
    element->SetAttribute("height", RealToString(style.height));
    element->SetAttribute("widthUnit", StyleUnitToString(style.widthUnit));
    element->SetAttribute("heightUnit", StyleUnitToString(style.heightUnit));
    element->SetAttribute("dpi", IntToString(style.dpi));
    root->LinkEndChild(element);
  }
  xml.LinkEndChild(root);
  CReplaceFile file;
  if (!file.Open(path) || !xml.SaveFile(file.Stream())) return false;
  return file.Commit();
}

namespace {

// Appends without clearing, so a caller that wants just the file's entries calls Clear first. A
// foreign root counts as success with nothing added; false is kept for a malformed number.
bool ReadStyles(const TiXmlDocument& xml, std::vector<TMangaStyle>& styles) {
  const TiXmlElement* root = xml.RootElement();
  if (root == nullptr || root->ValueStr() != "Styles") return true;
  for (const TiXmlElement* e = root->FirstChildElement("Style"); e;
       e = e->NextSiblingElement("Style")) {
    TMangaStyle style;
    // A bad number leaves before the push_back: if the third entry is malformed, the first two
    // stay in the list and the later ones are not looked at.
    if (!ParseDoubleDef(XmlGetAttribute(e, "width"), 512.0, style.width) ||
        !ParseDoubleDef(XmlGetAttribute(e, "height"), 512.0, style.height)) {
      return false;
    }
    style.widthUnit = StyleUnitFromString(XmlGetAttribute(e, "widthUnit"));
    style.heightUnit = StyleUnitFromString(XmlGetAttribute(e, "heightUnit"));
    const std::string dpi = XmlGetAttribute(e, "dpi");
    // The default must be set before the parse, which is skipped for an empty text and so leaves
    // 600 in place.
    style.dpi = 600;
    if (!dpi.empty() && !TryParseInt32(dpi, style.dpi)) return false;
    styles.push_back(style);
  }
  return true;
}

}  // namespace

bool CMangaStyles::Load(const std::string& path) {
  TiXmlDocument xml;
  // An unreadable file also gives true, so true does not prove that anything was loaded; the
  // overload with damaged tells the cases apart.
  if (!XmlLoadFile(xml, path)) return true;
  return ReadStyles(xml, styles_);
}

bool CMangaStyles::Load(const std::string& path, bool& damaged) {
  damaged = false;
  std::error_code error;
  // The error_code form does not throw, and it answers false when the query itself fails, so such
  // a path counts as absent rather than damaged.
  if (!std::filesystem::exists(path, error)) return true;
  TiXmlDocument xml;
  const TiXmlElement* root = nullptr;
  if (!XmlLoadFile(xml, path) || (root = xml.RootElement()) == nullptr ||
      root->ValueStr() != "Styles") {
    // Damaged with true means nothing was taken from the file; damaged with false, further down,
    // means a malformed number, with the entries before it kept.
    damaged = true;
    return true;
  }
  damaged = !ReadStyles(xml, styles_);
  return !damaged;
}

bool CMangaStyles::LoadText(const char* text, size_t size) {
  TiXmlDocument xml;
  if (!XmlParseText(xml, text, size)) return true;
  return ReadStyles(xml, styles_);
}

bool CMangaStyles::IsSame(const TMangaStyle& a, const TMangaStyle& b) {
  // Widths 21.0 and 21.005 match, 21.0 and 21.02 do not. Units are compared and not converted, so
  // 2.54 cm and 1 inch are different sizes.
  return std::fabs(a.width - b.width) < 0.01 && std::fabs(a.height - b.height) < 0.01 &&
         a.widthUnit == b.widthUnit && a.heightUnit == b.heightUnit && a.dpi == b.dpi;
}

bool CMangaStyles::Add(const TMangaStyle& style) {
  for (size_t i = 0; i < styles_.size(); ++i) {
    if (IsSame(styles_[i], style)) {
      // The match moves to the front with the new values and the length stays the same: A, B, C
      // becomes C, A, B when C is added again. The return right after the insert also means the
      // changed vector is not walked further.
      styles_.erase(styles_.begin() + std::ptrdiff_t(i));
      styles_.insert(styles_.begin(), style);
      return false;
    }
  }
  // A full list (or a longer one read from a file) loses its last entry.
  if (styles_.size() >= size_t(kMaxStyles)) styles_.pop_back();
  // With 32 entries the list stays at 32. One of 40 read from a file stays at 40, since each Add
  // drops a single entry.
  styles_.insert(styles_.begin(), style);
  return true;
}

void CMangaStyles::Remove(int32_t index) {
  if (index < 0 || index >= GetCount()) return;
  styles_.erase(styles_.begin() + index);
}

}  // namespace gesk
