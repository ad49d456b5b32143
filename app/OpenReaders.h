#pragma once

// The readers File > Open dispatches to, by extension, in one table that a
// test may replace (wholly or entry by entry) to script answers and record
// calls. DefaultOpenReaders gives the real ones.

#include <functional>
#include <string>

#include "base/Progress.h"
#include "image/ImageTile.h"

namespace gesk {

class CFontList;
class CImage32;
class CMangaEngine;
class CMangaLayer;
class CPngDecoder;
struct TOpenResult;

// The first lines of what the user is told when layers of a document
// were missing or damaged (UTF-8); the layers' names follow.
inline constexpr char kDamagedLayersText[] =
    "次のレイヤーは壊れていて、読み込めた部分だけで開きました。\n"
    "上書き保存すると、読み込めなかった部分は失われます。";

struct TOpenReaders {
  // ".bs": the brush panel adds the script to its library.
  std::function<void(const std::string& path)> installScript;
  std::function<bool(CMangaEngine&document, const std::string&path, const CFontList*fonts,
                     TOpenResult&result, TProgressCallback progress)>
      readPacked, readLayered;
  std::function<bool(CMangaLayer& layer, const std::string& path, const CFontList* fonts,
                     TProgressCallback progress)>
      loadVectorFile;
  std::function<bool(const std::string& path)> isPsdGray;
  std::function<bool(const std::string& path, CMangaEngine& document, bool reduceDepth, bool grey,
                     TProgressCallback progress)>
      readPsd;
  std::function<bool(CImageTile32* image32, CImageTile8* image8, CImageTile1* image1, int& dpi,
                     int& depth, const std::string& path, TProgressCallback progress)>
      readTiff;
  std::function<bool(CPngDecoder& decoder, const std::string& path)> openPng;
  std::function<bool(CPngDecoder& decoder, CImageTile32* target, TProgressCallback progress)>
      readPng32;
  std::function<bool(CPngDecoder& decoder, CImageTile8* target, TProgressCallback progress)>
      readPng8;
  std::function<bool(const std::string& path, int& bits, bool& compressed, bool& coloured)>
      probeBmp;
  std::function<bool(CImageTile32*target, const std::string&path, int&dpi,
                     TProgressCallback progress)>
      readBmp24, readBmp8Colour;
  std::function<bool(CImageTile8* target, const std::string& path, int& dpi,
                     TProgressCallback progress)>
      readBmp8Grey;
  std::function<bool(CImageTile1* target, const std::string& path, int& dpi,
                     TProgressCallback progress)>
      readBmp1;
  // Any other raster file into one image, by the lower-case extension.
  std::function<bool(CImage32& target, const std::string& path, const std::string& extension,
                     int& dpi)>
      loadImageFile;
};

// The extension of a path's file name, dot included, A..Z lower-cased:
// what the dispatcher and the File menu compare.
std::string LowerFileExtension(const std::string& path);

TOpenReaders DefaultOpenReaders();
// The table in use; the real readers until a test changes it.
TOpenReaders& OpenReaders();

}  // namespace gesk
