#pragma once

// The pictures the open dialog previews beside the file list. The program's
// packed documents show their stored thumbnail, PSD files their thumbnail
// resource and PNG files their pixels over white, each read by the
// program's own readers; BMP and JPEG files go through Qt's image reader.
// A file the readers refuse previews as nothing, without a message.

#include <QImage>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QFileDialog;
class QLabel;

namespace gesk {

class CImage32;

// A 24-bit picture of a file for the preview pane. LoadFromFile answers
// whether the file's picture was read; the picture holds what the reader
// left (a reader that fails leaves a 1 x 1 picture, PNG leaves the previous
// one). A picture larger than Qt's image reader would take (its allocation
// limit) is refused before it is decoded.
class TPreviewImage : public QImage {
 public:
  virtual ~TPreviewImage() = default;
  virtual bool LoadFromFile(const QString& fileName) = 0;
};

// The thumbnail stored in a packed document, not a new rendering.
class TKvpImage : public TPreviewImage {
 public:
  bool LoadFromFile(const QString& fileName) override;
};

// The thumbnail resource of a PSD file, with its stored colours.
class TPSDImage : public TPreviewImage {
 public:
  bool LoadFromFile(const QString& fileName) override;
};

// A PNG file composited over opaque white.
class TMyPNGImage : public TPreviewImage {
 public:
  bool LoadFromFile(const QString& fileName) override;
};

// The picture takes the image's size, 24 bits, each pixel's red, green and
// blue (alpha dropped, no compositing).
void CopyImage32ToBitmap(QImage& bitmap, const CImage32& image);

// One registered preview format: the extension (lower case, no dot), its
// description and the picture class that reads it.
struct TPreviewFormat {
  std::string extension;
  std::string description;
  std::unique_ptr<TPreviewImage> (*create)();
};

// Registers the program's three formats ("kvp", "png", "psd", in that
// order) for the open dialog's previews; once at start, a second call
// changes nothing.
void RegisterPreviewFormats();
const std::vector<TPreviewFormat>& PreviewFormats();

// The preview of a file: its registered picture class by extension, Qt's
// reader for ".bmp", ".jpg" and ".jpeg"; a null image for anything else and
// for whatever the reader refuses.
QImage LoadPreviewPicture(const QString& path);

// Puts the preview pane (object name "PreviewPane") beside the file list of
// a dialog that is not the desktop's own, refreshed whenever the current
// file changes.
QLabel* AttachPreviewPane(QFileDialog& dialog);

}  // namespace gesk
