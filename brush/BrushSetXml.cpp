/*
 * Turns lists of brushes into XML files and back. Writing builds the whole document in memory,
 * then saves it through a replacement file. Reading takes each element in a fixed order: the name,
 * then the kind with its file, then the numbers. The kind has to come first because it decides
 * which values are read, and a script's bounds have to be in place before the option values are
 * clamped to them. Between the reader and the scripts sits a cache of script answers with one
 * deadline for all the questions asked through it.
 */
#include "brush/BrushSetXml.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "base/ConfigFile.h"
#include "base/MD5Hash.h"
#include "base/ReplaceFile.h"
#include "base/SysHelpers.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"
#include "brush/BrushNames.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptHost.h"
#include "brush/ScriptSandbox.h"

namespace gesk {

namespace {

constexpr const char* kOptionNames[CBrushProperty::kSlots] = {
    "option0", "option1", "option2", "option3", "option4",
    "option5", "option6", "option7", "option8", "option9"};

TiXmlElement* BrushElement(const CBrushInfo& brush) {
  auto* e = new TiXmlElement("Brush");
  e->SetAttribute("type", BrushKindName(brush.kind));
  XmlSetAttributeSjis(e, "name", brush.name);
  e->SetAttribute("R", RealToString(brush.R));
  e->SetAttribute("minR", RealToString(brush.minR));
  e->SetAttribute("control", RealToString(brush.control));
  e->SetAttribute("alpha", RealToString(brush.alpha));
  e->SetAttribute("pressWidth", BoolToString(brush.pressWidth));
  e->SetAttribute("pressTrans", BoolToString(brush.pressTrans));
  if (brush.kind == kBrushProgram) XmlSetAttributeSjis(e, "file", brush.scriptFile);
  if (brush.kind == kBrushBitmap) XmlSetAttributeSjis(e, "file", brush.bitmapFile);
  if (brush.HasSoftEdge()) e->SetAttribute("softEdge", BoolToString(brush.softEdge));
  // A brush whose script was not asked yet does not know how many values
  // are its own: all are kept.
  const bool pending = brush.kind == kBrushProgram && brush.scriptParamsPending;
  // A program brush that declares 3 parameters writes option0 to option2 once it has been asked,
  // but all ten while pending. Cutting a pending brush down to its count could lose values the
  // user had set.
  const int count = pending ? CBrushProperty::kSlots
                            : std::min<int32_t>(brush.property.count, CBrushProperty::kSlots);
  for (int i = 0; i < count; ++i)
    e->SetAttribute(kOptionNames[i], IntToString(brush.property.values[size_t(i)]));
  return e;
}

// A real of the file; false for malformed text and for infinities and NaN,
// which no brush setting can use.
bool ReadReal(const TiXmlElement* e, const char* name, double& value) {
  try {
    // The result goes through a local so that the caller's field keeps its earlier value when the
    // text is malformed or not finite.
    const double v = ParseDouble(XmlGetAttribute(e, name));
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ReadInt(const std::string& text, int32_t& value) {
  try {
    value = ParseInt(text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Sets the kind named by "type" (anything unknown stays a pen) with its
// file. Script brushes take their parameters from the verdicts.
void ApplyKind(CBrushInfo& brush, const std::string& type, const std::string& file,
               CScriptVerdicts& verdicts) {
  if (type == "air") {
    brush.SetKindAir();
  } else if (type == "wc") {
    brush.SetKindWatercolor();
  } else if (type == "edge") {
    brush.SetKindEdge();
  } else if (type == "erase") {
    brush.SetKindErase();
  } else if (type == "blur") {
    brush.SetKindBlur();
  } else if (type == "round") {
    brush.SetKindRound();
  } else if (type == "bitmap") {
    brush.SetKindBitmap();
    brush.bitmapFile = file;
  } else if (type == "program") {
    brush.SetKindProgram();
    brush.scriptFile = file;
    // The kind and the file must be set before this call: Apply returns at once for other kinds
    // and reads the script's text through the brush.
    verdicts.Apply(brush);
  }
}

// The values of one element, in their order; false at the first that does
// not read, leaving the rest as they were.
bool ConvertValues(const TiXmlElement* e, CBrushInfo& brush) {
  brush.pressWidth = StringToBool(XmlGetAttribute(e, "pressWidth"));
  brush.pressTrans = StringToBool(XmlGetAttribute(e, "pressTrans"));
  double r = 0;
  if (!ReadReal(e, "R", r)) return false;
  // R is parsed into a local first, so a bad value changes neither field; a good one sets both to
  // the same number.
  brush.width = brush.R = r;
  // The tests stop at the first failure. With a malformed control, minR is already stored while
  // alpha, softEdge and the options are not looked at.
  if (!ReadReal(e, "minR", brush.minR) || !ReadReal(e, "control", brush.control) ||
      !ReadReal(e, "alpha", brush.alpha))
    return false;
  if (brush.HasSoftEdge()) {
    // The fallback is on for the soft-edged kinds except the eraser, where it is off.
    brush.softEdge =
        StringToBoolDef(XmlGetAttribute(e, "softEdge"), brush.kind != kBrushErase) ? 1 : 0;
  }
  for (size_t i = 0; i < size_t(CBrushProperty::kSlots); ++i) {
    const std::string text = XmlGetAttribute(e, kOptionNames[i]);
    // An empty option is not an error: the writer leaves out slots past the brush's count, and
    // such a slot keeps its value.
    if (!text.empty() && !ReadInt(text, brush.property.values[i])) return false;
  }
  brush.property.ClampValues();
  return true;
}

}  // namespace

// The deadline is a fixed point in time counted from construction, so an object shared by several
// files gives them one budget together.
CScriptVerdicts::CScriptVerdicts(uint32_t budgetMs) : deadlineMs_(ScriptClockMs() + budgetMs) {}

void CScriptVerdicts::Apply(CBrushInfo& brush) {
  if (brush.kind != kBrushProgram) return;
  std::string text;
  const bool readable = ReadBrushScriptText(brush, text);
  // Keyed by content, two files with the same text share one answer, and a changed text counts as
  // a new script.
  const std::string key = readable ? Md5HexOfString(text) : std::string();
  if (readable) {
    const auto known = verdicts_.find(key);
    if (known != verdicts_.end()) {
      CBrushProperty& property = brush.property;
      // The stored property came from another brush, so its values are not copied. This brush
      // keeps its own and has them clamped to the bounds just taken over.
      property.count = known->second.property.count;
      property.names = known->second.property.names;
      property.mins = known->second.property.mins;
      property.maxs = known->second.property.maxs;
      property.ClampValues();
      brush.useBase = known->second.useBase;
      brush.scriptParamsPending = 0;
      return;
    }
  }
  // Tested after the lookup, so a script already answered still serves its brushes once the time
  // is up.
  if (ScriptClockMs() >= deadlineMs_) {
    brush.scriptParamsPending = 1;
    return;
  }
  {
    CScriptDeadlineScope deadline(deadlineMs_);
    // Passing false keeps the brush's values instead of replacing them with the script's defaults.
    CMangaBrush::RefreshScriptParams(brush, false);
  }
  // A script that cannot be read answers nothing, quickly, every time.
  if (brush.scriptParamsPending || !readable) return;
  verdicts_[key] = {brush.property, brush.useBase};
}

bool WriteBrushSetXml(const std::string& path, const std::vector<CBrushInfo>& list) {
  TiXmlDocument doc;
  // The document takes ownership of linked nodes and frees them, so nothing here is deleted by
  // hand.
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("Brushes");
  doc.LinkEndChild(root);
  for (const CBrushInfo& brush : list) root->LinkEndChild(BrushElement(brush));
  CReplaceFile file;
  if (!file.Open(path)) return false;
  return doc.SaveFile(file.Stream()) && file.Commit();
}

bool ReadBrushSetXml(const std::string& path, std::vector<CBrushInfo>& list) {
  CScriptVerdicts verdicts;
  return ReadBrushSetXml(path, list, verdicts);
}

bool ReadBrushSetXml(const std::string& path, std::vector<CBrushInfo>& list,
                     CScriptVerdicts& verdicts) {
  if (!PathExists(path)) return false;
  TiXmlDocument doc;
  if (!XmlLoadFile(doc, path)) return false;
  const TiXmlElement* root = doc.FirstChildElement("Brushes");
  if (root == nullptr) return false;
  // From here on the old list is gone, so a root without brushes gives an empty list and false.
  list.clear();
  bool result = false;
  for (const TiXmlElement* e = root->FirstChildElement("Brush"); e != nullptr;
       e = e->NextSiblingElement("Brush")) {
    CBrushInfo brush;
    brush.name = XmlGetAttributeSjis(e, "name");
    ApplyKind(brush, XmlGetAttributeSjis(e, "type"), XmlGetAttributeSjis(e, "file"), verdicts);
    if (ConvertValues(e, brush)) result = true;
    list.push_back(brush);
  }
  return result;
}

}  // namespace gesk
