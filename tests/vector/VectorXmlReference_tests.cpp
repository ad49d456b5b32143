// A plain second writer and reader of the object element "S", compared with
// the real ones on seeded random layers in both directions: the attributes
// written (names, order, text) and the objects read back.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/Base64.h"
#include "docfile/LayeredDocument.h"
#include "fileio/ImageImport.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"
#include "vector/VectorObjectsFixture.h"

namespace gesk {
namespace {

using vector_test::Page;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// ---- value forms, written -------------------------------------------------

std::string RefInt(long long v) { return std::to_string(v); }

// Writes a number with at most three decimals and no needless ones: 2.00003 gives 2, 0.125 stays
// 0.125 and 1.23456 gives 1.235. The value must be finite and fit a long long, because whole parts
// go through that type.
std::string RefCompact(double v) {
  // Negative zero also takes this way out and is written as 0, since the integer has no sign to
  // keep.
  if (v == std::trunc(v)) return RefInt((long long)v);
  const double frac = v - std::trunc(v);
  if (std::fabs(frac) < 0.0001) return RefInt((long long)std::trunc(v));
  char buf[64];
  // Takes the fewest decimals that lose nothing. For 0.25, ten times the value is 2.5 and not
  // whole, but a hundred times is 25, so two decimals are used. Anything finer is rounded to
  // three.
  if (v * 10 == std::trunc(v * 10))
    std::snprintf(buf, sizeof buf, "%.1f", v);
  else if (v * 100 == std::trunc(v * 100))
    std::snprintf(buf, sizeof buf, "%.2f", v);
  else
    std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  // A rounding without fraction is an integer ("0.0004" -> "0").
  if (s.size() > 4 && s.compare(s.size() - 4, 4, ".000") == 0) {
    // 1.9996 prints as 2.000 and is cut to 2. For -0.0004 the print is -0.000, which is cut to -0
    // and then loses its sign as well.
    s.resize(s.size() - 4);
    if (s == "-0") s = "0";
  }
  return s;
}

// Six significant digits without trailing zeros, with an exponent for large and small values:
// 1234567 gives 1.23457e+06 and 0.00001234 gives 1.234e-05. The readers must therefore accept
// exponents and plus signs.
std::string RefGeneral(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string RefBool(bool b) { return b ? "true" : "false"; }

// Writes the low 24 bits as six capital hex digits. The top byte is lost here, and RefRead sets it
// to 0xFF again.
std::string RefColour(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", c & 0xFFFFFF);
  return buf;
}

// The attributes the writer gives an object without an encoder, in order;
// an image's "data" is left out (checked by decoding it).
Attrs RefWrite(const CMangaVector& v) {
  const TMangaVectorProp& p = v.GetProp();
  Attrs a;
  // Opaque black is what RefRead assumes when "c" is missing, so it is left out. The test covers
  // all 32 bits: 0x00000000 is not equal to it and is written as 000000.
  if (p.color != 0xFF000000u) a.push_back({"c", RefColour(p.color)});
  a.push_back({"aa", RefBool(p.aa)});
  a.push_back({"name", p.name});
  a.push_back({"visible", RefBool(p.visible)});
  a.push_back({"alpha", RefCompact(p.alpha)});
  const NRECT& r = v.GetRect();
  // These helpers append at the point where they are called, so the order of calls inside each
  // case below is the attribute order that the tests compare.
  auto box = [&] {
    a.push_back({"x", RefCompact(r.x)});
    a.push_back({"y", RefCompact(r.y)});
    a.push_back({"w", RefCompact(r.width)});
    a.push_back({"h", RefCompact(r.height)});
  };
  // Both attributes are written or neither. When the flag is off the rate is not stored, even if
  // the object has one set.
  auto rounding = [&] {
    if (p.round) {
      a.push_back({"round", "true"});
      a.push_back({"roundRate", RefGeneral(p.roundRate)});
    }
  };
  // The points form one flat list, x,y,x,y, with a comma before every number but the first. An
  // object without points still gets an empty "p".
  auto path = [&] {
    std::string s;
    for (const auto& q : v.GetPoints())
      s += (s.empty() ? "" : ",") + RefCompact(q.x) + "," + RefCompact(q.y);
    a.push_back({"p", s});
  };
  switch (p.kind) {
    // A stroke is written without "type", and RefRead takes a missing type as the mark of a
    // stroke. Here "p" holds three numbers a point, the third being the pressure.
    case 20: {
      a.push_back({"r", RefCompact(p.width)});
      // A ratio of 0 can be left out because a missing number reads as 0.
      if (p.minRatio != 0.0) a.push_back({"m", RefCompact(p.minRatio)});
      // Repeats the opacity already given in "alpha". RefRead checks that it is a number and
      // otherwise ignores it.
      if (p.alpha != 255) a.push_back({"a", RefCompact(p.alpha)});
      std::string s;
      for (const auto& q : v.GetStrokePoints())
        s += (s.empty() ? "" : ",") + RefCompact(q.x) + "," + RefCompact(q.y) + "," +
             RefCompact(q.pressure);
      a.push_back({"p", s});
      break;
    }
    case 1:
      a.push_back({"type", "rect"});
      box();
      rounding();
      break;
    case 3:
      a.push_back({"type", "ellipse"});
      box();
      break;
    case 6:
      a.push_back({"type", "frect"});
      a.push_back({"r", RefCompact(p.width)});
      box();
      break;
    case 2:
      // Unlike in the rectangle, the rounding comes before the geometry here.
      a.push_back({"type", "poly"});
      rounding();
      a.push_back({"oddEven", RefBool(p.oddEven)});
      path();
      break;
    case 5:
      a.push_back({"type", "frame"});
      a.push_back({"r", RefCompact(p.width)});
      path();
      break;
    case 21:
      a.push_back({"type", "line"});
      a.push_back({"r", RefCompact(p.width)});
      path();
      break;
    // These measures use the six-digit form, as the compact one would turn a cutSize of 0.00001234
    // into 0.
    case 30:
      a.push_back({"type", "comic"});
      a.push_back({"innerWidth", RefGeneral(p.comic.innerWidth)});
      a.push_back({"innerHeight", RefGeneral(p.comic.innerHeight)});
      a.push_back({"outerWidth", RefGeneral(p.comic.outerWidth)});
      a.push_back({"outerHeight", RefGeneral(p.comic.outerHeight)});
      a.push_back({"cutSize", RefGeneral(p.comic.cutSize)});
      a.push_back({"open", RefBool(p.comic.open)});
      a.push_back({"openOffset", RefGeneral(p.comic.openOffset)});
      break;
    case 11:
      a.push_back({"type", "img"});
      a.push_back({"x", RefCompact(r.x)});
      a.push_back({"y", RefCompact(r.y)});
      // The size is that of the bitmap, not of the object's rectangle. RefRead takes neither it
      // nor "bpp" back, because the decoded picture supplies them.
      a.push_back({"width", RefCompact(vector_test::BitmapWidth(v))});
      a.push_back({"height", RefCompact(vector_test::BitmapHeight(v))});
      a.push_back({"bpp", RefCompact(v.GetImageBpp())});
      a.push_back({"dpi", RefCompact(p.dpi)});
      a.push_back({"zoomx", RefCompact(p.zoomx)});
      a.push_back({"zoomy", RefCompact(p.zoomy)});
      a.push_back({"repeatx", RefCompact(p.repeatx)});
      a.push_back({"repeaty", RefCompact(p.repeaty)});
      a.push_back({"ext", "png"});
      break;
    case 12: {
      const CTextBalloon& b = v.GetTextBalloon();
      a.push_back({"type", "text"});
      a.push_back({"font", b.GetFontName()});
      a.push_back({"unit", b.GetUnit() == 1 ? "pixel" : "pt"});
      a.push_back({"cs", RefGeneral(b.GetSize())});
      a.push_back({"lm", RefGeneral(b.GetLineMargin())});
      a.push_back({"cm", RefGeneral(b.GetCharMargin())});
      a.push_back({"column", RefBool(b.IsColumn())});
      a.push_back({"bold", RefBool(b.IsBold())});
      a.push_back({"italic", RefBool(b.IsItalic())});
      a.push_back({"strike", RefBool(b.IsStrike())});
      a.push_back({"under", RefBool(b.IsUnderline())});
      const int al = b.GetAlign();
      a.push_back({"align", al == 1 ? "center" : al == 2 ? "bottom" : "top"});
      a.push_back({"ofsx", RefInt(r.x)});
      a.push_back({"ofsy", RefInt(r.y)});
      a.push_back({"width", RefCompact(vector_test::BitmapWidth(v))});
      a.push_back({"height", RefCompact(vector_test::BitmapHeight(v))});
      a.push_back({"bpp", RefCompact(v.GetImageBpp())});
      // An edge colour is stored only together with a non-zero width. A text without an edge loses
      // its colour in the file, which is one reason why the tests compare two reads of the same
      // text instead of a read with the original.
      if (b.GetEdgeWidth() != 0) {
        a.push_back({"edgePixel", RefInt(b.GetEdgeWidth())});
        a.push_back({"edgeColor", RefColour(b.GetEdgeColor())});
      }
      a.push_back({"rotRad", RefGeneral(b.GetRotation())});
      break;
    }
    default:
      // An object of kind 0 gets the common attributes alone. As it has no "type", it reads back
      // as a stroke without points.
      break;
  }
  return a;
}

// Replaces the five characters that XML reserves. Working one character at a time keeps the
// ampersand of an entity just added from being escaped again.
std::string XmlEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '&')
      o += "&amp;";
    else if (c == '<')
      o += "&lt;";
    else if (c == '>')
      o += "&gt;";
    else if (c == '"')
      o += "&quot;";
    else if (c == '\'')
      o += "&apos;";
    else
      o += c;
  }
  return o;
}

// ---- value forms, read ----------------------------------------------------

// The empty text is 0; otherwise wholly one finite decimal number.
bool RefNumber(const std::string& s, double& out) {
  // The result is written only on success, so a caller's variable keeps its value when the text is
  // malformed.
  if (s.empty()) {
    out = 0.0;
    return true;
  }
  // strtod by itself would also take leading blanks, hexadecimal, "nan" and "inf". Allowing only
  // these characters shuts them out before it is called.
  for (char c : s)
    if (!(std::isdigit((unsigned char)c) || c == '+' || c == '-' || c == '.' || c == 'e' ||
          c == 'E'))
      return false;
  // strtod sets errno on a range error but does not clear it otherwise, so an old value would be
  // mistaken for one from this call.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The whole text must have been used: "1e" stops after the 1, and "+" converts nothing, so both
  // fail. Overflow such as 1e400 gives infinity and fails here too.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  // Underflow also reports a range error, but its result is near 0, so 1e-400 is accepted.
  if (errno == ERANGE && std::fabs(v) > 1) return false;
  out = v;
  return true;
}

bool RefInteger(const std::string& s, int32_t& out) {
  if (s.empty()) {
    out = 0;
    return true;
  }
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // A sign alone is no number. At most 12 characters are allowed, which keeps strtoll far from its
  // own limits, so the check against the 32-bit range below is enough.
  if (i == s.size() || s.size() > 12) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit((unsigned char)s[k])) return false;
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = int32_t(v);
  return true;
}

// Reads up to the first character that is not a hex digit, and gives 0 if there is none at the
// start. There is no failure to report, unlike in RefNumber and RefInteger.
uint32_t RefHex(const std::string& s) { return uint32_t(std::strtoul(s.c_str(), nullptr, 16)); }

std::string Get(const TiXmlElement& e, const char* name) { return XmlGetAttributeSjis(&e, name); }

// Splits at commas and skips empty pieces, so "1,,2" gives two numbers and an empty text none. At
// a bad piece ok becomes false and the numbers so far are returned. It is not set to true here, so
// callers must do that first.
std::vector<double> RefNumbers(const std::string& s, bool& ok) {
  std::vector<double> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(',', start);
    if (end == std::string::npos) end = s.size();
    const std::string piece = s.substr(start, end - start);
    if (!piece.empty()) {
      double d;
      if (!RefNumber(piece, d)) {
        ok = false;
        return out;
      }
      out.push_back(d);
    }
    // After the last piece this moves start beyond the end of the text, which ends the loop.
    start = end + 1;
  }
  return out;
}

// Reads one element into v (already in a layer). False at a malformed
// number outside the caught places.
bool RefRead(CMangaVector& v, const TiXmlElement& e) {
  TMangaVectorProp& p = v.GetProp();
  const std::string c = Get(e, "c");
  // The file has no alpha in its colours, so every colour given becomes opaque.
  p.color = c.empty() ? 0xFF000000u : (RefHex(c) | 0xFF000000u);
  const std::string rot = Get(e, "rot");
  if (!rot.empty()) {
    double d;
    if (!RefNumber(rot, d)) return false;
    v.SetRotation(d);
  }
  // A missing "aa" turns the flag off, whereas a missing "visible" below leaves the object's own
  // default alone.
  p.aa = Get(e, "aa") == "true";
  p.name = Get(e, "name");
  const std::string vis = Get(e, "visible");
  if (!vis.empty()) p.visible = vis == "true";
  const std::string alpha = Get(e, "alpha");
  if (!alpha.empty()) {
    int32_t a;
    // Keeps the low 8 bits: 300 becomes 44 and -1 becomes 255. A malformed value is passed over
    // without ending the read.
    if (RefInteger(alpha, a)) p.alpha = uint8_t(a & 0xFF);
  }
  const std::string type = Get(e, "type");
  const std::string round = Get(e, "round"), rate = Get(e, "roundRate");
  // Must run after the shape has been set, since SetPolygon is given rounding values of its own
  // that these replace. Missing attributes leave what is there. The flag lets polygons alone take
  // "oddEven", so on a rectangle it has no effect.
  auto applyRounding = [&](bool withOddEven) {
    if (!round.empty()) p.round = round == "true";
    if (!rate.empty()) {
      double d;
      if (!RefNumber(rate, d)) return false;
      p.roundRate = d;
    }
    if (withOddEven && !Get(e, "oddEven").empty()) p.oddEven = Get(e, "oddEven") == "true";
    return true;
  };
  double r = 0;
  if (type.empty()) {
    if (!RefNumber(Get(e, "r"), r)) return false;
    double m = 0, unused = 0;
    // The value of "a" goes unused, but a malformed one still fails the read.
    if (!RefNumber(Get(e, "m"), m) || !RefNumber(Get(e, "a"), unused)) return false;
    bool ok = true;
    const std::vector<double> n = RefNumbers(Get(e, "p"), ok);
    if (!ok) return false;
    std::vector<CStrokePoint> s;
    // Takes whole triples and drops an incomplete one at the end: 7 numbers give 2 points, and 2
    // numbers give none.
    for (size_t i = 0; i + 3 <= n.size(); i += 3) s.push_back({n[i], n[i + 1], n[i + 2]});
    // The written form has no attribute for pressure width, so a stroke read back has it on
    // whatever the original had.
    v.SetStroke(s, r, m, true);
    return true;
  }
  if (type == "rect" || type == "ellipse" || type == "frect") {
    double x, y, w, h;
    if (!RefNumber(Get(e, "x"), x) || !RefNumber(Get(e, "y"), y) || !RefNumber(Get(e, "w"), w) ||
        !RefNumber(Get(e, "h"), h))
      return false;
    if (type == "rect") v.SetRect(x, y, w, h);
    if (type == "ellipse") v.SetEllipse(x, y, w, h);
    if (type == "frect") {
      if (!RefNumber(Get(e, "r"), r)) return false;
      v.SetFrameRect(x, y, w, h, r);
    }
    return applyRounding(false);
  }
  if (type == "poly" || type == "frame" || type == "line") {
    bool ok = true;
    const std::vector<double> n = RefNumbers(Get(e, "p"), ok);
    if (!ok) return false;
    std::vector<CVector2<double>> pts;
    // Numbers are taken in pairs, and an odd one left at the end is dropped.
    for (size_t i = 0; i + 2 <= n.size(); i += 2) pts.push_back({n[i], n[i + 1]});
    if (type == "poly") {
      v.SetPolygon(pts, false, 1.0);
      return applyRounding(true);
    }
    if (!RefNumber(Get(e, "r"), r)) return false;
    if (type == "frame")
      v.SetFramePath(pts, r);
    else
      v.SetLine(pts, false, 0.5, r);
    return true;
  }
  if (type == "comic") {
    v.SetComicGuide(p.name);
    TComicTemplate& t = p.comic;
    // The values go straight into the template and the first malformed one ends the chain, so
    // those before it stay set in the partly read object.
    if (!RefNumber(Get(e, "innerWidth"), t.innerWidth) ||
        !RefNumber(Get(e, "innerHeight"), t.innerHeight) ||
        !RefNumber(Get(e, "outerWidth"), t.outerWidth) ||
        !RefNumber(Get(e, "outerHeight"), t.outerHeight) ||
        !RefNumber(Get(e, "cutSize"), t.cutSize))
      return false;
    t.open = Get(e, "open") == "true";
    if (!RefNumber(Get(e, "openOffset"), t.openOffset)) return false;
    return true;
  }
  if (type == "text") {
    v.SetText("");
    CTextBalloon& b = v.GetTextBalloon();
    b.SetColumn(Get(e, "column") == "true");
    b.SetBold(Get(e, "bold") == "true");
    b.SetItalic(Get(e, "italic") == "true");
    b.SetStrike(Get(e, "strike") == "true");
    b.SetUnderline(Get(e, "under") == "true");
    const std::string unit = Get(e, "unit"), align = Get(e, "align");
    // Words are matched exactly and an unknown one changes nothing, so "px" or "Center" leaves the
    // default in place.
    if (unit == "pt") b.SetUnit(0);
    if (unit == "pixel") b.SetUnit(1);
    if (align == "center") b.SetAlign(1);
    if (align == "bottom" || align == "right") b.SetAlign(2);
    if (!Get(e, "edgeColor").empty()) b.SetEdgeColor(RefHex(Get(e, "edgeColor")) | 0xFF000000u);
    // A malformed number leaves this lambda and not RefRead: the settings made before it stay, the
    // later ones keep their defaults, and the read still succeeds. The order of the steps is thus
    // part of the rule. A bad "cs", for instance, also leaves the margins, position, edge width
    // and rotation unset.
    [&] {  // the guarded stretch
      b.SetFont(Get(e, "font"), 0);
      double d;
      if (!RefNumber(Get(e, "cs"), d)) return;
      b.SetSize(d);
      if (!RefNumber(Get(e, "cm"), d)) return;
      b.SetCharMargin(d);
      if (!RefNumber(Get(e, "lm"), d)) return;
      b.SetLineMargin(d);
      double x, y;
      // Both coordinates are parsed before either is used, so a bad "ofsy" leaves the position
      // wholly unset.
      if (!RefNumber(Get(e, "ofsx"), x) || !RefNumber(Get(e, "ofsy"), y)) return;
      v.SetPosition(int32_t(x), int32_t(y));
      if (!Get(e, "edgePixel").empty()) {
        int32_t w;
        if (!RefInteger(Get(e, "edgePixel"), w)) return;
        b.SetEdgeWidth(w);
      }
      if (!Get(e, "rotRad").empty()) {
        if (!RefNumber(Get(e, "rotRad"), d)) return;
        b.SetRotation(d);
      }
    }();
    // The lines come after the guarded stretch and are read even if it was cut short. The first
    // line replaces the name taken from the attribute.
    for (const TiXmlElement* l = e.FirstChildElement("Line"); l;
         l = l->NextSiblingElement("Line")) {
      b.AddLine(Get(*l, "text"));
      if (b.GetLineCount() == 1) p.name = b.GetLine(0);
    }
    return true;  // the bitmap is compared apart
  }
  if (type == "img") {
    double x, y, zx, zy;
    int32_t dpi;
    // The numbers are checked before the picture is touched, so a malformed one fails the read
    // even when there is no usable picture data.
    if (!RefNumber(Get(e, "x"), x) || !RefNumber(Get(e, "y"), y) ||
        !RefNumber(Get(e, "zoomx"), zx) || !RefNumber(Get(e, "zoomy"), zy) ||
        !RefInteger(Get(e, "dpi"), dpi))
      return false;
    int32_t rx = 1, ry = 1;
    // A missing repeat leaves 0 in rx or ry, not the 1 given above. That is why the attributes are
    // tested for text again before the object's own repeat is replaced.
    if (!RefInteger(Get(e, "repeatx"), rx) || !RefInteger(Get(e, "repeaty"), ry)) return false;
    std::vector<uint8_t> bytes;
    const std::string data = Get(e, "data"), ext = Get(e, "ext");
    // Data that cannot be decoded, or further down cannot be loaded, is no error: the object keeps
    // the common settings and does not become an image.
    if (!Base64Decode(data.data(), int32_t(data.size()), bytes)) return true;
    // Named for this process: ctest runs this file's other tests beside it.
    const auto path = std::filesystem::temp_directory_path() /
                      ("kv_ref_image_" + std::to_string(getpid()) + ".png");
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before it is loaded.
    std::ofstream(path, std::ios::binary)
        .write((const char*)bytes.data(), std::streamsize(bytes.size()));
    CImage32 image;
    int fileDpi = 0;
    const bool loaded = LoadImageFile(image, path.string(), "." + ext, fileDpi);
    // Removed before the result is looked at, so a failed load leaves no file behind either.
    std::filesystem::remove(path);
    if (!loaded) return true;
    v.SetImage(image, 11);
    v.SetFileData(bytes.data(), bytes.size(), ext);
    v.SetPosition(int32_t(x), int32_t(y));
    // A zoom of 0, which a missing attribute gives too, becomes 1. In the same way a dpi of 0
    // becomes 600.
    p.zoomx = zx != 0 ? zx : 1.0;
    p.zoomy = zy != 0 ? zy : 1.0;
    p.dpi = dpi != 0 ? dpi : 600;
    if (!Get(e, "repeatx").empty()) p.repeatx = rx;
    if (!Get(e, "repeaty").empty()) p.repeaty = ry;
    return true;
  }
  return true;  // kind 0
}

// ---- random objects ---------------------------------------------------------

double Coord(refrandom::Rng& rng) {
  // Values at the edges of RefCompact: 1e-5 is cut to a whole number, 0.0004 of either sign rounds
  // to 0, 1.9996 rounds up to 2 and 0.125 needs all three decimals.
  static const double odd[] = {0.0004, -0.0004, 2.00003, -2.00003, 1.9996, 0.125,
                               -0.5,   1.23456, 0.9999,  -7.0005,  1e-5,   99.995};
  switch (rng.Int(0, 4)) {
    case 0:
      return rng.Int(-500, 500);
    case 1:
      return rng.Int(-1000, 1000) / 2.0;
    case 2:
      return odd[rng.Int(0, int(std::size(odd)) - 1)];
    case 3:
      return rng.Int(-100000, 100000) / 1000.0;
    default:
      return rng.Real(-600, 600);
  }
}

std::string RandomName(refrandom::Rng& rng) {
  // Holds all five characters that XmlEscape replaces, besides plain letters, digits and a space.
  static const char letters[] = "ab Z09&<>\"'_-";
  std::string s;
  // Both bounds of Int can be drawn, so 2 is taken off the array size: one for the terminating
  // zero and one to reach the last index.
  for (int n = rng.Int(0, 6); n > 0; --n) s += letters[rng.Int(0, int(sizeof letters) - 2)];
  return s;
}

std::vector<CVector2<double>> RandomPath(refrandom::Rng& rng) {
  std::vector<CVector2<double>> pts;
  // Elements in braces are evaluated from left to right, so x is drawn before y with any compiler.
  for (int n = rng.Int(2, 7); n > 0; --n) pts.push_back({Coord(rng), Coord(rng)});
  return pts;
}

void AddRandom(Page& page, refrandom::Rng& rng) {
  static const int kinds[] = {0, 1, 2, 3, 5, 6, 20, 21, 30, 11, 12};
  const int kind = kinds[rng.Int(0, int(std::size(kinds)) - 1)];
  CMangaVector& v = page.Add();
  switch (kind) {
    case 1:
    case 3:
    case 6: {
      // Width and height may come out negative or 0, so the writer and readers are tried on such
      // rectangles too.
      const double x = rng.Int(-300, 300), y = rng.Int(-300, 300), w = rng.Int(-50, 400),
                   h = rng.Int(-50, 400);
      if (kind == 1) v.SetRect(x, y, w, h);
      if (kind == 3) v.SetEllipse(x, y, w, h);
      if (kind == 6) v.SetFrameRect(x, y, w, h, rng.Int(0, 30));
      if (kind == 1) {
        v.GetProp().round = rng.Int(0, 1);
        v.GetProp().roundRate = rng.Chance(0.5) ? rng.Real(0, 1) : rng.Int(0, 4) / 4.0;
      }
      break;
    }
    case 2: {
      // The random values are drawn into variables first, one statement each. The order in which
      // function arguments are evaluated is not fixed, and drawing them inside the call could give
      // another layer for the same seed.
      const auto points = RandomPath(rng);
      const bool polygonRound = rng.Chance(0.5);
      const double polygonRoundRate = rng.Chance(0.5) ? rng.Real(0, 2) : 1e-7;
      v.SetPolygon(points, polygonRound, polygonRoundRate);
    }
      v.GetProp().oddEven = rng.Int(0, 1);
      break;
    case 5: {
      const auto points = RandomPath(rng);
      const int width = rng.Int(0, 40);
      v.SetFramePath(points, width);
      break;
    }
    case 21: {
      const auto points = RandomPath(rng);
      const int width = rng.Int(1, 40);
      v.SetLine(points, false, 0.5, width);
      break;
    }
    case 20: {
      std::vector<CStrokePoint> s;
      for (int n = rng.Int(0, 9); n > 0; --n) s.push_back({Coord(rng), Coord(rng), rng.Real(0, 1)});
      // Four in ten strokes get 0, for which "m" is left out. The others get a random ratio or
      // 0.5.
      const double m = rng.Chance(0.4) ? 0.0 : rng.Chance(0.5) ? rng.Real(0, 1) : 0.5;
      const int width = rng.Int(1, 60);
      const bool pressWidth = rng.Chance(0.5);
      v.SetStroke(s, width, m, pressWidth);
      break;
    }
    case 30:
      v.SetComicGuide("");
      v.GetProp().comic.innerWidth = rng.Real(1, 40);
      v.GetProp().comic.innerHeight = rng.Chance(0.5) ? 27 : 1234567.0;
      v.GetProp().comic.outerWidth = rng.Real(1, 40);
      v.GetProp().comic.outerHeight = rng.Int(1, 40) / 8.0;
      v.GetProp().comic.cutSize = rng.Chance(0.5) ? 0.00001234 : 0.3;
      v.GetProp().comic.open = rng.Int(0, 1);
      v.GetProp().comic.openOffset = rng.Real(-5, 5);
      break;
    case 11: {
      const int w = rng.Int(1, 40), h = rng.Int(1, 40);
      CImage32 im(w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.SetPixel(x, y, uint32_t(rng.Int(0, 0xFFFF)) * 65537u);
      // Picks one of three bitmap depths, 32, 8 or 1 bit, as the exchange form and the layered
      // document treat depth differently.
      const int depth = rng.Int(0, 2);
      if (depth == 0) {
        v.SetImage(im, 11);
      } else if (depth == 1) {
        // Rows left empty leave tiles unallocated.
        CImage8 grey(w + 70, h);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w + 70; ++x) grey.SetPixel(x, y, uint8_t(y % 3 ? x * 7 + y : 0));
        v.SetImage8(grey, 11);
      } else {
        CImage1 bits;
        bits.Resize(w, h + 130);
        bits.Fill(0);
        // Sets a single bit in each column, five rows further down for each step to the right and
        // wrapped at the height.
        for (int x = 0; x < w; ++x) bits.SetBit(x, (x * 5) % (h + 130), 1);
        v.SetImage1(bits, 11);
      }
      const int positionX = rng.Int(-100, 100);
      const int positionY = rng.Int(-100, 100);
      v.SetPosition(positionX, positionY);
      v.GetProp().dpi = rng.Chance(0.5) ? 600 : rng.Int(1, 1200);
      v.GetProp().zoomx = rng.Int(1, 40) / 8.0;
      // Whole thousandths fit the three decimals of the compact form, as do the eighths used for
      // zoomx.
      v.GetProp().zoomy = rng.Int(1, 4000) / 1000.0;
      v.GetProp().repeatx = rng.Int(1, 5);
      v.GetProp().repeaty = rng.Int(1, 5);
      break;
    }
    case 12: {
      const int width = rng.Int(1, 30);
      const int height = rng.Int(1, 30);
      CImage32 glyphs(width, height);
      glyphs.Fill(0xFF000000);
      v.SetImage(glyphs, 12);
      const int positionX = rng.Int(-100, 100);
      const int positionY = rng.Int(-100, 100);
      v.SetPosition(positionX, positionY);
      CTextBalloon& b = v.GetTextBalloon();
      // The second font name has an ampersand, so escaping is exercised outside the name attribute
      // as well.
      b.SetFont(rng.Chance(0.5) ? "Sans" : "A & B", 0);
      b.SetUnit(rng.Int(0, 1));
      b.SetSize(rng.Chance(0.5) ? rng.Real(1, 100) : 12);
      b.SetCharMargin(rng.Real(-5, 5));
      b.SetLineMargin(rng.Int(-5, 5));
      b.SetColumn(rng.Chance(0.5));
      b.SetBold(rng.Chance(0.5));
      b.SetItalic(rng.Chance(0.5));
      b.SetStrike(rng.Chance(0.5));
      b.SetUnderline(rng.Chance(0.5));
      b.SetAlign(rng.Int(0, 2));
      b.SetEdgeWidth(rng.Chance(0.5) ? 0 : rng.Int(1, 9));
      b.SetEdgeColor(0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
      b.SetRotation(rng.Chance(0.5) ? 0 : rng.Real(-3.2, 3.2));
      for (int n = rng.Int(0, 3); n > 0; --n) b.AddLine(RandomName(rng));
      v.SetName(b.GetLine(0));
      break;
    }
    default:
      break;
  }
  TMangaVectorProp& p = v.GetProp();
  if (rng.Chance(0.3)) {
    p.color = 0xFF000000u;
  } else {
    // The colour is drawn in two halves of 16 bits, top byte included, so many colours are not
    // opaque. Keeping the upper half in a variable fixes the order of the two draws.
    const uint32_t high = uint32_t(rng.Int(0, 0xFFFF)) << 16;
    p.color = high | uint32_t(rng.Int(0, 0xFFFF));
  }
  p.aa = rng.Int(0, 1);
  p.visible = rng.Int(0, 1);
  p.alpha = rng.Chance(0.3) ? 255 : uint8_t(rng.Int(0, 255));
  // A text object keeps its first line as its name, as set above. Reading takes the name from that
  // line, so a random one would not match in the layered document test.
  if (kind != 12) p.name = RandomName(rng);
}

// Two objects read from the same text agree field by field.
void ExpectSameRead(const CMangaVector& a, const CMangaVector& b) {
  // The first argument holds the expected values and the second the actual ones. Doubles are
  // compared exactly, without a tolerance, since both sides come from the same text. A failed
  // ASSERT leaves just this function, and the calling test goes on.
  const TMangaVectorProp &p = a.GetProp(), &q = b.GetProp();
  ASSERT_EQ(q.kind, p.kind);
  EXPECT_EQ(q.color, p.color);
  EXPECT_EQ(q.aa, p.aa);
  EXPECT_EQ(q.name, p.name);
  EXPECT_EQ(q.visible, p.visible);
  EXPECT_EQ(q.alpha, p.alpha);
  EXPECT_EQ(b.GetRotation(), a.GetRotation());
  EXPECT_EQ(q.width, p.width);
  EXPECT_EQ(q.minRatio, p.minRatio);
  EXPECT_EQ(q.pressWidth, p.pressWidth);
  EXPECT_EQ(q.round, p.round);
  EXPECT_EQ(q.roundRate, p.roundRate);
  EXPECT_EQ(q.oddEven, p.oddEven);
  if (p.kind == 12) {
    // A text object's size is that of its drawn text, which the reader
    // builds after it; only the place is read from the file.
    EXPECT_EQ(b.GetRect().x, a.GetRect().x);
    EXPECT_EQ(b.GetRect().y, a.GetRect().y);
  } else {
    EXPECT_EQ(b.GetRect(), a.GetRect());
  }
  ASSERT_EQ(b.GetPoints().size(), a.GetPoints().size());
  for (size_t i = 0; i < a.GetPoints().size(); ++i) {
    EXPECT_EQ(b.GetPoints()[i].x, a.GetPoints()[i].x);
    EXPECT_EQ(b.GetPoints()[i].y, a.GetPoints()[i].y);
  }
  ASSERT_EQ(b.GetStrokePoints().size(), a.GetStrokePoints().size());
  for (size_t i = 0; i < a.GetStrokePoints().size(); ++i) {
    EXPECT_EQ(b.GetStrokePoints()[i].x, a.GetStrokePoints()[i].x);
    EXPECT_EQ(b.GetStrokePoints()[i].pressure, a.GetStrokePoints()[i].pressure);
  }
  EXPECT_EQ(q.dpi, p.dpi);
  EXPECT_EQ(q.zoomx, p.zoomx);
  EXPECT_EQ(q.zoomy, p.zoomy);
  EXPECT_EQ(q.repeatx, p.repeatx);
  EXPECT_EQ(q.repeaty, p.repeaty);
  EXPECT_EQ(b.GetFileData(), a.GetFileData());
  EXPECT_EQ(b.GetFileExt(), a.GetFileExt());
  // The comic and text settings are compared for every kind, so a reader that disturbed them on a
  // plain shape would be caught too.
  const TComicTemplate &s = p.comic, &t = q.comic;
  EXPECT_EQ(t.innerWidth, s.innerWidth);
  EXPECT_EQ(t.innerHeight, s.innerHeight);
  EXPECT_EQ(t.outerWidth, s.outerWidth);
  EXPECT_EQ(t.outerHeight, s.outerHeight);
  EXPECT_EQ(t.cutSize, s.cutSize);
  EXPECT_EQ(t.open, s.open);
  EXPECT_EQ(t.openOffset, s.openOffset);
  const CTextBalloon &x = a.GetTextBalloon(), &y = b.GetTextBalloon();
  EXPECT_EQ(y.GetFontName(), x.GetFontName());
  EXPECT_EQ(y.GetCharset(), x.GetCharset());
  EXPECT_EQ(y.GetUnit(), x.GetUnit());
  EXPECT_EQ(y.GetSize(), x.GetSize());
  EXPECT_EQ(y.GetCharMargin(), x.GetCharMargin());
  EXPECT_EQ(y.GetLineMargin(), x.GetLineMargin());
  EXPECT_EQ(y.IsColumn(), x.IsColumn());
  EXPECT_EQ(y.IsBold(), x.IsBold());
  EXPECT_EQ(y.IsItalic(), x.IsItalic());
  EXPECT_EQ(y.IsStrike(), x.IsStrike());
  EXPECT_EQ(y.IsUnderline(), x.IsUnderline());
  EXPECT_EQ(y.GetAlign(), x.GetAlign());
  EXPECT_EQ(y.GetEdgeWidth(), x.GetEdgeWidth());
  EXPECT_EQ(y.GetEdgeColor(), x.GetEdgeColor());
  EXPECT_EQ(y.GetRotation(), x.GetRotation());
  ASSERT_EQ(y.GetLineCount(), x.GetLineCount());
  for (int i = 0; i < x.GetLineCount(); ++i) EXPECT_EQ(y.GetLine(i), x.GetLine(i));
  if (p.kind == 11 || p.kind == 12) {
    EXPECT_EQ(b.GetX(), a.GetX());
    EXPECT_EQ(b.GetY(), a.GetY());
  }
  if (p.kind == 11) {
    ASSERT_EQ(vector_test::BitmapWidth(b), vector_test::BitmapWidth(a));
    ASSERT_EQ(vector_test::BitmapHeight(b), vector_test::BitmapHeight(a));
    // Counting the differing pixels gives one failure for a wrong bitmap instead of one for each
    // pixel.
    int differ = 0;
    for (int yy = 0; yy < vector_test::BitmapHeight(a); ++yy)
      for (int xx = 0; xx < vector_test::BitmapWidth(a); ++xx)
        differ += vector_test::PixelAt(a, xx, yy) != vector_test::PixelAt(b, xx, yy);
    EXPECT_EQ(differ, 0);
  }
}

TEST(VectorXmlReference, WrittenAttributesMatchTheReferenceOnRandomLayers) {
  refrandom::Rng rng(4201);
  for (int round = 0; round < refrandom::Cases(40); ++round) {
    Page page;
    for (int n = rng.Int(0, 12); n > 0; --n) AddRandom(page, rng);
    TiXmlElement root("VL");
    ASSERT_TRUE(WriteVectorObjects(*page.layer, root, nullptr, ""));
    // The elements are matched with the objects by index below, so there must be exactly one for
    // each.
    ASSERT_EQ(XmlCountChildren(&root, "S"), page.Objects().GetCount());
    for (int i = 0; i < page.Objects().GetCount(); ++i) {
      const TiXmlElement* s = XmlNthChild(&root, "S", i);
      const CMangaVector& v = page.At(i);
      SCOPED_TRACE("case " + std::to_string(round) + " kind " + std::to_string(v.GetType()));
      Attrs expect = RefWrite(v), got;
      for (const TiXmlAttribute* a = s->FirstAttribute(); a; a = a->Next()) {
        if (std::string(a->Name()) == "data") {
          EXPECT_EQ(v.GetType(), 11);
          EXPECT_FALSE(std::string(a->Value()).empty());
          continue;
        }
        got.push_back({a->Name(), XmlGetAttributeSjis(s, a->Name())});
      }
      // Both sides are lists of pairs, so a wrong order fails just as a wrong name or text does.
      EXPECT_EQ(got, expect);
      std::vector<std::string> lines;
      // Walks all child elements, not just "Line", so an unexpected child of any kind of object
      // fails the comparison.
      for (const TiXmlElement* l = s->FirstChildElement(); l; l = l->NextSiblingElement())
        lines.push_back(std::string(l->Value()) + "=" + XmlGetAttributeSjis(l, "text"));
      std::vector<std::string> want;
      if (v.GetType() == 12)
        for (int k = 0; k < v.GetTextBalloon().GetLineCount(); ++k)
          want.push_back("Line=" + v.GetTextBalloon().GetLine(k));
      EXPECT_EQ(lines, want);
    }
  }
}

// Both readers on the real writer's text, and the real reader on the
// reference writer's text (images take the real payload along).
TEST(VectorXmlReference, ReadersAgreeOnBothWritersTexts) {
  refrandom::Rng rng(4202);
  for (int round = 0; round < refrandom::Cases(30); ++round) {
    Page page;
    for (int n = rng.Int(1, 10); n > 0; --n) AddRandom(page, rng);
    TiXmlElement root("VL");
    WriteVectorObjects(*page.layer, root, nullptr, "");
    std::string mine = "<VL>";
    for (int i = 0; i < page.Objects().GetCount(); ++i) {
      mine += "<S";
      for (const auto& [name, value] : RefWrite(page.At(i))) {
        mine +=
            " " + name + "=\"" + XmlEscape(name == "name" || name == "font" ? value : value) + "\"";
        // RefWrite leaves the picture data out, so the real writer's is inserted at this place,
        // between "repeaty" and "ext". Without it neither reader would get an image from this
        // text.
        if (name == "repeaty")
          mine += " data=\"" + XmlGetAttribute(XmlNthChild(&root, "S", i), "data") + "\"";
      }
      mine += ">";
      for (int k = 0; page.At(i).GetType() == 12 && k < page.At(i).GetTextBalloon().GetLineCount();
           ++k)
        mine += "<Line text=\"" + XmlEscape(page.At(i).GetTextBalloon().GetLine(k)) + "\"/>";
      mine += "</S>";
    }
    mine += "</VL>";
    TiXmlDocument mineXml;
    // Parsing the hand-built text also proves that XmlEscape dealt with the names, fonts and
    // lines.
    ASSERT_TRUE(XmlParseText(mineXml, mine.data(), mine.size()));
    const std::vector<const TiXmlElement*> parents = {&root, mineXml.RootElement()};
    for (const TiXmlElement* parent : parents) {
      Page real, ref;
      // The real reader takes the whole layer in one call, while RefRead gets the same elements
      // one by one below.
      ASSERT_TRUE(ReadVectorObjects(*real.layer, *parent, nullptr, "", nullptr, nullptr));
      ASSERT_EQ(real.Objects().GetCount(), page.Objects().GetCount());
      for (int i = 0; i < page.Objects().GetCount(); ++i) {
        SCOPED_TRACE("case " + std::to_string(round) + " object " + std::to_string(i));
        CMangaVector& v = ref.Add();
        ASSERT_TRUE(RefRead(v, *XmlNthChild(parent, "S", i)));
        ExpectSameRead(v, real.At(i));
        if (page.At(i).GetType() == 11) {  // 8 and 1 bits come back as black of that opacity
          const CMangaVector &a = page.At(i), &b = real.At(i);
          // The exchange form carries a picture as 32 bits whatever its depth was, so the original
          // is compared through AsExported and not by its own pixels.
          ASSERT_EQ(b.GetImageBpp(), 32);
          ASSERT_EQ(vector_test::BitmapWidth(b), vector_test::BitmapWidth(a));
          ASSERT_EQ(vector_test::BitmapHeight(b), vector_test::BitmapHeight(a));
          int differ = 0;
          for (int y = 0; y < vector_test::BitmapHeight(a); ++y)
            for (int x = 0; x < vector_test::BitmapWidth(a); ++x)
              differ += vector_test::AsExported(a, x, y) != vector_test::PixelAt(b, x, y);
          EXPECT_EQ(differ, 0);
        }
      }
    }
  }
}

// Elements with attributes dropped, emptied or odd (but well formed), read
// by both readers.
TEST(VectorXmlReference, ReadersAgreeOnElementsWithOddAttributes) {
  // A mixture of good numbers, malformed ones, words in the wrong letter case and words meant for
  // other attributes. "1,2" is good in a point list but malformed as a single number.
  static const char* const oddValues[] = {"",    "yes", "TRUE", "1",     "true",  "false", "-1",
                                          "300", "2.5", "+3",   "1e2",   "-0",    "0",     "7",
                                          "abc", "1,2", "ff",   "right", "pixel", "pt"};
  static const char* const numberAttrs[] = {
      "x",          "y",  "w",  "h",  "r",    "m",         "roundRate", "innerWidth",
      "openOffset", "cs", "cm", "lm", "ofsx", "edgePixel", "rotRad",    "rot"};
  refrandom::Rng rng(4203);
  for (int round = 0; round < refrandom::Cases(60); ++round) {
    Page page;
    for (int n = rng.Int(1, 6); n > 0; --n) AddRandom(page, rng);
    TiXmlElement root("VL");
    WriteVectorObjects(*page.layer, root, nullptr, "");
    for (TiXmlElement* s = root.FirstChildElement("S"); s; s = s->NextSiblingElement("S")) {
      // The names are collected first because the loop below removes attributes, which would break
      // a walk over the list itself.
      std::vector<std::string> names;
      for (const TiXmlAttribute* a = s->FirstAttribute(); a; a = a->Next())
        names.push_back(a->Name());
      for (const std::string& name : names) {
        // Colours are hexadecimal digits: other text there is not looked at.
        if (name == "type" || name == "data" || name == "ext" || name == "c" || name == "edgeColor")
          continue;
        // Of six equally likely draws, 0 removes the attribute, 1 replaces its value and the other
        // four leave it alone.
        const int what = rng.Int(0, 5);
        if (what == 0) s->RemoveAttribute(name.c_str());
        if (what == 1)
          s->SetAttribute(name.c_str(), oddValues[rng.Int(0, int(std::size(oddValues)) - 1)]);
      }
      // These are added to any kind of object, so an attribute may turn up where the writer does
      // not put it. RefWrite, for one, does not write "rot" at all.
      for (const char* extra : {"round", "roundRate", "oddEven", "rot", "align", "unit"})
        if (rng.Chance(0.15))
          s->SetAttribute(extra, oddValues[rng.Int(0, int(std::size(oddValues)) - 1)]);
      (void)numberAttrs;
    }
    Page real, ref;
    bool refOk = true;
    int count = 0;
    for (const TiXmlElement* s = root.FirstChildElement("S"); s && refOk;
         s = s->NextSiblingElement("S")) {
      // RefRead fills an object that is already in the layer, so the one at which it fails is
      // counted too. The real reader must leave the same number of objects behind.
      refOk = RefRead(ref.Add(), *s);
      ++count;
    }
    SCOPED_TRACE("case " + std::to_string(round));
    const bool realOk = ReadVectorObjects(*real.layer, root, nullptr, "", nullptr, nullptr);
    TiXmlPrinter printer;
    root.Accept(&printer);
    // Both readers must give the same verdict on the whole layer. The altered XML is printed on a
    // mismatch, so the case can be looked at directly.
    EXPECT_EQ(realOk, refOk) << printer.CStr();
    ASSERT_EQ(real.Objects().GetCount(), count);
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE("object " + std::to_string(i));
      if (!refOk && i == count - 1) continue;  // the partly read one
      ExpectSameRead(ref.At(i), real.At(i));
    }
  }
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// The strict number forms, through a rectangle's "x" (a failure ends the
// read) and a text's "cs" (a failure only ends the guarded settings).
TEST(VectorXmlReference, NumberTextsAreReadStrictly) {
  static const char* const texts[] = {"12",   "+12",  "-12.75", ".5",    "5.",    "1e2",
                                      "1E+2", "-0",   "1e-400", "1e400", "nan",   "inf",
                                      "-inf", "0x10", " 1",     "1 ",    "1,5",   "+",
                                      "-",    "1e",   "++1",    "+-1",   "1.2.3", "\xEF\xBC\x91"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    double want = 0;
    const bool ok = RefNumber(text, want);
    Page page;
    const std::string esc = XmlEscape(text);
    // The second, empty element shows whether the read went on: after a good number there are two
    // objects, after a bad one just the partly read rectangle.
    EXPECT_EQ(page.Read("<S type=\"rect\" x=\"" + esc + "\" y=\"1\" w=\"2\" h=\"3\"/><S/>"), ok);
    ASSERT_EQ(page.Objects().GetCount(), ok ? 2 : 1);
    if (ok) {
      // The rectangle takes the whole part, so -12.75 gives -12.
      EXPECT_EQ(page.At(0).GetRect().x, int32_t(want));
    }
    Page text2;
    // The read succeeds in either case. "cm" comes after "cs" in the guarded order, so its value 2
    // must be missing when "cs" is malformed, while the line and the name taken from it are still
    // there.
    EXPECT_TRUE(text2.Read("<S type=\"text\" cs=\"" + esc + "\" cm=\"2\"><Line text=\"a\"/></S>"));
    const CTextBalloon& b = text2.At(0).GetTextBalloon();
    EXPECT_EQ(b.GetSize(), ok ? want : CTextBalloon().GetSize());
    EXPECT_EQ(b.GetCharMargin(), ok ? 2.0 : CTextBalloon().GetCharMargin());
    EXPECT_EQ(text2.At(0).GetName(), "a");
  }
}

// The word-valued text settings start from a text object's defaults.
TEST(VectorXmlReference, TextWordsReadAsTheReference) {
  for (const char* align : {"top", "center", "bottom", "right", "left", "", "Center"})
    for (const char* unit : {"pt", "pixel", "px", ""}) {
      SCOPED_TRACE(std::string(align) + "/" + unit);
      const std::string body = std::string("<S type=\"text\" align=\"") + align + "\" unit=\"" +
                               unit + "\" bold=\"true\" edgeColor=\"12ab0f\"/>";
      Page page;
      ASSERT_TRUE(page.Read(body));
      TiXmlDocument xml;
      // The body is a single S element, so when it is parsed alone the root is the very element
      // RefRead expects.
      ASSERT_TRUE(XmlParseText(xml, body.data(), body.size()));
      Page ref;
      ASSERT_TRUE(RefRead(ref.Add(), *xml.RootElement()));
      ExpectSameRead(ref.At(0), page.At(0));
    }
}

// Through a layered document the objects keep their bitmaps (any depth) in
// chunks; everything else reads as the reference reads the exchange form.
TEST(VectorXmlReference, RandomLayersComeBackThroughTheLayeredDocument) {
  TempDir dir;
  refrandom::Rng rng(4204);
  for (int round = 0; round < refrandom::Cases(12); ++round) {
    SCOPED_TRACE("case " + std::to_string(round));
    Page page;
    for (int n = rng.Int(1, 10); n > 0; --n) AddRandom(page, rng);
    const std::string path = dir / "page.kvx";
    ASSERT_TRUE(WriteLayeredDocument(page.doc.engine, path, nullptr));
    testing_doc::Doc back;
    TOpenResult result;
    ASSERT_TRUE(ReadLayeredDocument(back.engine, path, nullptr, result, nullptr));
    ASSERT_EQ(back.engine.GetLayerCount(), 1);
    const CVectorList& list = back.engine.GetLayer(0)->GetVectorList();
    ASSERT_EQ(list.GetCount(), page.Objects().GetCount());
    TiXmlElement root("VL");
    // The expected objects come from the exchange form of the same page, so rounding to the
    // written digits applies to them as well.
    WriteVectorObjects(*page.layer, root, nullptr, "");
    Page ref;
    for (int i = 0; i < list.GetCount(); ++i) {
      SCOPED_TRACE("object " + std::to_string(i));
      const CMangaVector &a = page.At(i), &b = *list.GetItem(i);
      CMangaVector& r = ref.Add();
      ASSERT_TRUE(RefRead(r, *XmlNthChild(&root, "S", i)));
      if (a.GetType() != 11 && a.GetType() != 12) {
        ExpectSameRead(r, b);
        continue;
      }
      ASSERT_EQ(b.GetType(), a.GetType());
      EXPECT_EQ(b.GetX(), a.GetX());
      EXPECT_EQ(b.GetY(), a.GetY());
      // Settings are compared with the reference object r, whereas type, position and bitmap are
      // compared with the original a, because the exchange form does not keep the depth.
      EXPECT_EQ(b.GetProp().dpi, r.GetProp().dpi);
      EXPECT_EQ(b.GetProp().zoomx, r.GetProp().zoomx);
      EXPECT_EQ(b.GetProp().repeaty, r.GetProp().repeaty);
      EXPECT_EQ(b.GetName(), r.GetName());
      // The file bytes that the exchange reader keeps with an image are not expected here.
      EXPECT_TRUE(b.GetFileData().empty());
      ASSERT_EQ(b.GetImageBpp(), a.GetImageBpp());
      ASSERT_EQ(vector_test::BitmapWidth(b), vector_test::BitmapWidth(a));
      ASSERT_EQ(vector_test::BitmapHeight(b), vector_test::BitmapHeight(a));
      // Pixels are compared directly, without AsExported, as the layered document must return the
      // bitmap in its own depth.
      int differ = 0;
      for (int y = 0; y < vector_test::BitmapHeight(a); ++y)
        for (int x = 0; x < vector_test::BitmapWidth(a); ++x)
          differ += vector_test::PixelAt(a, x, y) != vector_test::PixelAt(b, x, y);
      EXPECT_EQ(differ, 0);
    }
  }
}

}  // namespace
}  // namespace gesk
