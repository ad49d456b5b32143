#pragma once

// Inside the vector objects' XML: the parts of writer and reader for the
// kinds that carry bitmaps or settings (image, text, comic guide, 3D scene), called by
// the object loop for one element each.

#include <string>

class TiXmlElement;

namespace gesk {

class CFontList;
class CMangaVector;
class CPackerDecode;
class CPackerEncode;

// What reading one element needs besides the element.
struct TVectorReadContext {
  const CPackerDecode* decoder = nullptr;
  std::string chunkName;  // the element's chunk, with a decoder
  const CFontList* fonts = nullptr;
};

// Each reader returns false at a malformed number that ends the whole read.
bool ReadImageObject(CMangaVector& v, const TiXmlElement& e, const TVectorReadContext& context);
bool ReadTextObject(CMangaVector& v, const TiXmlElement& e, const TVectorReadContext& context);
bool ReadComicObject(CMangaVector& v, const TiXmlElement& e);
bool Read3DObject(CMangaVector& v, const TiXmlElement& e);

// The kind's attributes after the common ones; with an encoder the bitmap
// goes to the chunk (false when it could not be written).
bool WriteImageObject(CMangaVector& v, TiXmlElement& e, CPackerEncode* encoder,
                      const std::string& chunkName);
bool WriteTextObject(CMangaVector& v, TiXmlElement& e, CPackerEncode* encoder,
                     const std::string& chunkName);
void WriteComicObject(const CMangaVector& v, TiXmlElement& e);
void Write3DObject(CMangaVector& v, TiXmlElement& e);

}  // namespace gesk
