/*
 * Edits brush lists and builds new brushes from files for the panel's commands. The list functions
 * check the index before they touch a vector and return the index to select afterwards, so a
 * caller must drop its old selection. The two Make functions set the kind first and then the
 * sizes, because the size limits depend on the kind. Paths arrive in UTF-8 and are stored in the
 * brush as Shift_JIS.
 */
#include "brush/BrushCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "brush/BrushBitmap.h"
#include "brush/MangaBrush.h"
#include "brush/Stroke.h"
#include "image/BlendPixel.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/PixelValue.h"

namespace gesk {

bool MakeBrushDensity(const CImage32& source, CImage8& target) {
  const TSize size = source.Extent();
  if (!target.Resize(size.width, size.height)) return false;
  for (int y = 0; y < size.height; ++y) {
    const uint32_t* from = source.RowAddress(y);
    uint8_t* to = target.RowAddress(y);
    for (int x = 0; x < size.width; ++x) {
      // Without the white underneath, a transparent pixel whose stored colour is black would count
      // as full density.
      const uint32_t over = BlendPixelOver(0xFFFFFFFFu, from[x], 255);
      to[x] = uint8_t(255 - LumaOfPixel(over));
    }
  }
  return true;
}

bool CMangaBrushBitmap::SetImage(const CImage8& image) {
  if (!image_.CopyFrom(image)) return false;
  // The mipmap gets the address of the member copy, not of the argument, and needs its source
  // before the levels are built.
  mipmap_.SetSource(&image_);
  return mipmap_.BuildAll();
}

std::string BrushCopyName(const std::string& name) {
  if (name.find(GetMessageText(18)) != std::string::npos) return name;
  // The argument must be in place before message 17 is fetched, since the text is made from it.
  SetMessageArg(0, name);
  return GetMessageText(17);
}

int CopyBrushInGroup(std::vector<CBrushInfo>& list, int s) {
  if (s < 0 || s >= int(list.size())) return -1;
  CBrushInfo copy = list[size_t(s)];
  copy.name = BrushCopyName(copy.name);
  list.push_back(copy);
  return int(list.size()) - 1;
}

int DeleteBrushInGroup(std::vector<CBrushInfo>& list, int s) {
  if (s < 0 || s >= int(list.size())) return -1;
  list.erase(list.begin() + s);
  // With three brushes, deleting index 2 gives min(2, 1) = 1; deleting the only brush gives min(0,
  // -1) = -1.
  return std::min(s, int(list.size()) - 1);
}

int MoveBrushToList(std::vector<CBrushInfo>& source, int s, std::vector<CBrushInfo>& target) {
  if (s < 0 || s >= int(source.size()) || &source == &target) return s;
  // Copied before the erase, which destroys the element or overwrites it with its successor.
  const CBrushInfo copy = source[size_t(s)];
  source.erase(source.begin() + s);
  target.push_back(copy);
  if (source.empty()) return -1;
  return std::max(s - 1, 0);
}

bool IsBrushScriptFile(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The cast matters: std::tolower is undefined for negative values, which bytes above 127 can be
  // as plain char.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".bs";
}

std::string BrushNameOfFile(const std::string& path) {
  return Utf8ToSjis(std::filesystem::path(path).stem().string());
}

bool TestBrushScript(const std::string& path) {
  CBrushInfo trial;
  trial.SetKindProgram();
  trial.scriptFile = Utf8ToSjis(path);
  CBrushStroke stroke;
  stroke.SetBrush(&trial);
  CMangaBrush renderer;
  return renderer.TestScript(stroke);
}

CBrushInfo MakeScriptBrush(const std::string& path) {
  CBrushInfo brush;
  brush.SetKindProgram();
  brush.scriptFile = Utf8ToSjis(path);
  brush.SetMinR(0.5);
  brush.SetWidth(15.0);
  // Needs scriptFile set already, as the brush is all it receives to find the script by.
  CMangaBrush::RefreshScriptParams(brush, true);
  brush.name = BrushNameOfFile(path);
  return brush;
}

CBrushInfo MakeBitmapBrush(const std::string& path, CMangaBrushBitmap* tip) {
  CBrushInfo brush;
  brush.SetKindBitmap();
  brush.bitmapFile = Utf8ToSjis(path);
  brush.SetMinR(0.5);
  brush.SetWidth(50.0);
  brush.name = BrushNameOfFile(path);
  // CopyFrom copies just this pointer, so tip has to outlive the brush and its copies.
  brush.bitmap = tip;
  return brush;
}

}  // namespace gesk
