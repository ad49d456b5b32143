/*
 * Turns a layer's vector objects into "S" elements and back. Writing puts the common attributes
 * first and then switches on the object's numeric kind; reading takes the common attributes first
 * too and then picks a reader by the "type" text, so a new kind with data of its own needs a
 * branch on both sides. Images, text, comic and 3D objects are handed to functions of their own.
 * Point lists share one comma-separated form, and a false result from any reader ends the loop
 * over the elements.
 */
#include "vector/VectorXml.h"

#include <tinyxml.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "base/NumberParse.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"
#include "document/MangaLayer.h"
#include "vector/VectorXmlParts.h"

namespace gesk {

namespace {

// Serves twice: as opaque black, the colour that is left out of the file, and as the bits set on
// every colour read.
constexpr uint32_t kOpaque = 0xFF000000u;

// A missing attribute and an empty one look the same to callers. The view points into the
// element's own text, so it must not outlive the element or a change to that attribute.
std::string_view AttrView(const TiXmlElement& e, const char* name) {
  const char* text = e.Attribute(name);
  return text ? std::string_view(text) : std::string_view();
}

// The point list: compact numbers joined by ",".
template <class List, class Emit>
std::string JoinNumbers(const List& list, Emit emit) {
  // Each emit ends its numbers with a comma, so only the last comma has to go: the points (1,2)
  // and (3,4) build "1,2,3,4," and return "1,2,3,4". An empty list gives an empty text.
  std::string text;
  for (const auto& item : list) emit(item, text);
  if (!text.empty()) text.pop_back();
  return text;
}

void AppendNumber(double value, std::string& text) {
  text += FormatCompactNumber(value);
  text += ',';
}

// The numbers of a point list, empty pieces dropped. False at a malformed one.
bool SplitNumbers(std::string_view text, std::vector<double>& numbers) {
  numbers.clear();
  // For "1,,2," the pieces are "1", "" and "2", and the loop ends on the empty rest, giving 1 and
  // 2. With no comma left, substr takes everything and the break ends the loop.
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view piece = text.substr(0, comma);
    if (!piece.empty()) {
      double v = 0.0;
      if (!TryParseDouble(piece, v)) return false;
      numbers.push_back(v);
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return true;
}

void WriteCommon(const CMangaVector& v, TiXmlElement& e) {
  // Only the low 24 bits are written: 0xFF102030 becomes 102030, and the reader puts the FF back.
  // Opaque black is omitted because the reader assumes it when "c" is missing.
  if (v.GetColor() != kOpaque) e.SetAttribute("c", IntToHexString(v.GetColor() & 0xFFFFFF, 6));
  e.SetAttribute("aa", BoolToString(v.GetAntiAlias() != 0));
  XmlSetAttributeSjis(&e, "name", v.GetName());
  e.SetAttribute("visible", BoolToString(v.IsVisible()));
  e.SetAttribute("alpha", FormatCompactNumber(v.GetAlpha()));
}

void WriteBox(const CMangaVector& v, TiXmlElement& e) {
  const NRECT& r = v.GetRect();
  e.SetAttribute("x", FormatCompactNumber(r.x));
  e.SetAttribute("y", FormatCompactNumber(r.y));
  e.SetAttribute("w", FormatCompactNumber(r.width));
  e.SetAttribute("h", FormatCompactNumber(r.height));
}

void WriteRounding(const TMangaVectorProp& p, TiXmlElement& e) {
  if (!p.round) return;
  e.SetAttribute("round", "true");
  e.SetAttribute("roundRate", RealToString(p.roundRate));
}

std::string PathText(const CMangaVector& v) {
  return JoinNumbers(v.GetPoints(), [](const CVector2<double>& p, std::string& text) {
    AppendNumber(p.x, text);
    AppendNumber(p.y, text);
  });
}

bool WriteObject(CMangaVector& v, TiXmlElement& e, CPackerEncode* encoder,
                 const std::string& chunkName) {
  WriteCommon(v, e);
  const TMangaVectorProp& p = v.GetProp();
  switch (p.kind) {
    // A stroke carries no "type"; the reader takes a missing one to mean a stroke.
    case 20:
      e.SetAttribute("r", FormatCompactNumber(p.width));
      if (p.minRatio != 0.0) e.SetAttribute("m", FormatCompactNumber(p.minRatio));
      if (p.alpha != 255) e.SetAttribute("a", FormatCompactNumber(p.alpha));
      e.SetAttribute("p",
                     JoinNumbers(v.GetStrokePoints(), [](const CStrokePoint& s, std::string& text) {
                       AppendNumber(s.x, text);
                       AppendNumber(s.y, text);
                       AppendNumber(s.pressure, text);
                     }));
      break;
    case 1:
      e.SetAttribute("type", "rect");
      WriteBox(v, e);
      WriteRounding(p, e);
      break;
    case 3:
      e.SetAttribute("type", "ellipse");
      WriteBox(v, e);
      break;
    case 6:
      e.SetAttribute("type", "frect");
      e.SetAttribute("r", FormatCompactNumber(p.width));
      WriteBox(v, e);
      break;
    case 2:
      e.SetAttribute("type", "poly");
      WriteRounding(p, e);
      e.SetAttribute("oddEven", BoolToString(p.oddEven != 0));
      e.SetAttribute("p", PathText(v));
      break;
    case 5:
    case 21:
      e.SetAttribute("type", p.kind == 5 ? "frame" : "line");
      e.SetAttribute("r", FormatCompactNumber(p.width));
      e.SetAttribute("p", PathText(v));
      break;
    case 11:
      return WriteImageObject(v, e, encoder, chunkName);
    case 12:
      return WriteTextObject(v, e, encoder, chunkName);
    case 30:
      WriteComicObject(v, e);
      break;
    case 31:
      Write3DObject(v, e);
      break;
    default:
      // Kinds without attributes of their own keep only the common ones.
      break;
  }
  return true;
}

// The common attributes; only "rot" can be malformed ("alpha" falls back).
bool ReadCommon(CMangaVector& v, const TiXmlElement& e) {
  const std::string_view color = AttrView(e, "c");
  v.SetColor(color.empty() ? kOpaque : uint32_t(HexToInt(std::string(color))) | kOpaque);
  const std::string_view rot = AttrView(e, "rot");
  if (!rot.empty()) {
    double angle = 0.0;
    if (!TryParseDouble(rot, angle)) return false;
    v.SetRotation(angle);
  }
  // A missing "aa" turns anti-aliasing off, whereas a missing "visible" or "alpha" keeps what the
  // new object already has.
  v.SetAntiAlias(AttrView(e, "aa") == "true" ? 1 : 0);
  v.SetName(XmlGetAttributeSjis(&e, "name"));
  const std::string_view visible = AttrView(e, "visible");
  if (!visible.empty()) v.SetVisible(visible == "true");
  int32_t alpha = 0;
  const std::string_view alphaText = AttrView(e, "alpha");
  if (!alphaText.empty() && TryParseInt32(alphaText, alpha)) v.SetAlpha(uint8_t(alpha & 0xFF));
  return true;
}

bool ReadNumber(const TiXmlElement& e, const char* name, double& value) {
  return TryParseDouble(AttrView(e, name), value);
}

// "round" and "roundRate" where given.
bool ReadRounding(CMangaVector& v, const TiXmlElement& e) {
  const std::string_view round = AttrView(e, "round");
  if (!round.empty()) v.GetProp().round = round == "true" ? 1 : 0;
  const std::string_view rate = AttrView(e, "roundRate");
  if (!rate.empty()) return TryParseDouble(rate, v.GetProp().roundRate);
  return true;
}

bool ReadStroke(CMangaVector& v, const TiXmlElement& e, std::vector<double>& numbers) {
  double width = 0.0, minRatio = 0.0, alpha = 0.0;
  if (!ReadNumber(e, "r", width) || !ReadNumber(e, "m", minRatio) || !ReadNumber(e, "a", alpha))
    return false;
  if (!SplitNumbers(AttrView(e, "p"), numbers)) return false;
  // Whole samples only: a trailing partial one is dropped.
  std::vector<CStrokePoint> samples(numbers.size() / 3);
  // Three numbers make a sample, x, y and pressure: eight numbers give two samples and the last
  // two are ignored.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = {numbers[i * 3], numbers[i * 3 + 1], numbers[i * 3 + 2]};
  v.SetStroke(samples, width, minRatio, true);
  return true;
}

bool ReadBox(CMangaVector& v, const TiXmlElement& e, std::string_view type) {
  double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
  // The whole box has to parse before a setter runs, so a malformed number here leaves the shape
  // unset. A malformed rounding rate is found only after the shape is set.
  if (!ReadNumber(e, "x", x) || !ReadNumber(e, "y", y) || !ReadNumber(e, "w", w) ||
      !ReadNumber(e, "h", h))
    return false;
  if (type == "rect") {
    v.SetRect(x, y, w, h);
  } else if (type == "ellipse") {
    v.SetEllipse(x, y, w, h);
  } else {
    double width = 0.0;
    if (!ReadNumber(e, "r", width)) return false;
    v.SetFrameRect(x, y, w, h, width);
  }
  return ReadRounding(v, e);
}

bool ReadPath(CMangaVector& v, const TiXmlElement& e, std::string_view type,
              std::vector<double>& numbers) {
  if (!SplitNumbers(AttrView(e, "p"), numbers)) return false;
  std::vector<CVector2<double>> points(numbers.size() / 2);
  for (size_t i = 0; i < points.size(); ++i) points[i] = {numbers[i * 2], numbers[i * 2 + 1]};
  const std::string_view oddEven = AttrView(e, "oddEven");
  if (type == "poly") {
    // The rounding and the odd-even flag go in after the polygon is set, so the file's values are
    // laid over the defaults passed here and not under them.
    v.SetPolygon(points, false, 1.0);
    if (!ReadRounding(v, e)) return false;
    if (!oddEven.empty()) v.GetProp().oddEven = oddEven == "true" ? 1 : 0;
    return true;
  }
  double width = 0.0;
  if (!ReadNumber(e, "r", width)) return false;
  if (type == "frame")
    v.SetFramePath(points, width);
  else
    v.SetLine(points, false, 0.5, width);
  return true;
}

// The numbers vector is shared by all elements of one read, so long point lists can reuse its
// memory; SplitNumbers clears it before each use.
bool ReadObject(CMangaVector& v, const TiXmlElement& e, const TVectorReadContext& context,
                std::vector<double>& numbers) {
  if (!ReadCommon(v, e)) return false;
  const std::string_view type = AttrView(e, "type");
  if (type.empty()) return ReadStroke(v, e, numbers);
  if (type == "rect" || type == "ellipse" || type == "frect") return ReadBox(v, e, type);
  if (type == "poly" || type == "frame" || type == "line") return ReadPath(v, e, type, numbers);
  if (type == "img") return ReadImageObject(v, e, context);
  if (type == "text") return ReadTextObject(v, e, context);
  if (type == "comic") return ReadComicObject(v, e);
  if (type == "3d") return Read3DObject(v, e);
  // Any other type keeps kind 0.
  return true;
}

}  // namespace

std::string FormatCompactNumber(double value) {
  if (!std::isfinite(value)) return "0";
  std::string text = RealToFixedString(value, 3);
  // A value whose rounding to three decimals has no fraction left is written
  // as the whole number it rounded to.
  const size_t dot = text.find('.');
  // 12.0004 comes as "12.000" and is cut to "12"; -0.0002 comes as "-0.000", is cut to "-0" and
  // then loses its sign. 12.5 still has a nonzero digit after the point and is left alone.
  if (dot != std::string::npos && text.find_first_not_of('0', dot + 1) == std::string::npos) {
    text.erase(dot);
    if (text == "-0") text = "0";
  }
  return text;
}

bool WriteVectorObjects(CMangaLayer& layer, TiXmlElement& parent, CPackerEncode* encoder,
                        const std::string& prefix) {
  CVectorList& list = layer.GetVectorList();
  const int32_t n = list.GetCount();
  bool ok = true;
  for (int32_t i = 0; i < n; ++i) {
    auto* e = new TiXmlElement("S");
    parent.LinkEndChild(e);
    // WriteObject stands left of the && so that it still runs after an earlier failure; one failed
    // object makes the result false but does not keep the later ones from being written.
    ok = WriteObject(*list.GetItem(i), *e, encoder, encoder ? prefix + IntToString(i) : "") && ok;
  }
  return ok;
}

bool ReadVectorObjects(CMangaLayer& layer, const TiXmlElement& parent, const CPackerDecode* decoder,
                       const std::string& prefix, const CFontList* fonts,
                       TProgressCallback progress) {
  const int32_t n = XmlCountChildren(&parent, "S");
  TVectorReadContext context;
  context.decoder = decoder;
  context.fonts = fonts;
  std::vector<double> numbers;
  bool ok = true;
  int32_t i = 0;
  for (const TiXmlElement* e = parent.FirstChildElement("S"); e && ok;
       e = e->NextSiblingElement("S"), ++i) {
    CMangaVector* v = layer.GetVectorList().Add();
    // The index still advances when the list gives no object, so later chunk names stay matched to
    // the position of their element, as the writer numbered them: the prefix followed by 2 belongs
    // to the third "S".
    if (!v) continue;
    v->SetDocument(layer.GetDocument());
    if (decoder) context.chunkName = prefix + IntToString(i);
    // A failed read stops the loop, but this object stays in the list with what it took so far and
    // still gets its thumbnail.
    ok = ReadObject(*v, *e, context, numbers);
    v->ResetThumbnail();
    v->UpdateThumbnail();
    if (ok) ReportProgressSteps(progress, i, n);
  }
  // Runs after a failed read as well, so the layer's thumbnails take in the objects that were
  // added before the stop.
  layer.ResizeThumbnails();
  layer.UpdateThumbnail();
  return ok;
}

bool ReadComicGuideAttributes(const TiXmlElement& e, TComicTemplate& comic) {
  // The fields are filled in this order until one fails to parse, so after a false result the
  // template can hold a mix of new and old values.
  if (!ReadNumber(e, "innerWidth", comic.innerWidth) ||
      !ReadNumber(e, "innerHeight", comic.innerHeight) ||
      !ReadNumber(e, "outerWidth", comic.outerWidth) ||
      !ReadNumber(e, "outerHeight", comic.outerHeight) || !ReadNumber(e, "cutSize", comic.cutSize))
    return false;
  comic.open = StringToBoolDef(std::string(AttrView(e, "open")), false) ? 1 : 0;
  return ParseDoubleDef(AttrView(e, "openOffset"), 0.0, comic.openOffset);
}

}  // namespace gesk
