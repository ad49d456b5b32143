// The open dialog's preview pictures and pane (PreviewFormats.h).

#include "app/PreviewFormats.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "docfile/PackedDocument.h"
#include "fileio/JpegRead.h"
#include "fileio/PngRead.h"
#include "fileio/PsdRead.h"
#include "image/Image32.h"

namespace gesk {

namespace {

constexpr int kPaneSide = 200;

// Empty until RegisterPreviewFormats runs; before that, packed, PNG and PSD files preview as
// nothing.
std::vector<TPreviewFormat>& Formats() {
  static std::vector<TPreviewFormat> formats;
  return formats;
}

// Paths reach the readers in the file system's own encoding.
std::string LocalPath(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

// The most pixels a preview decodes: what Qt's image reader lets a picture
// take (its allocation limit in megabytes, four bytes a pixel), the same
// bound the BMP and JPEG previews meet. A small file that claims a huge
// picture is refused before anything is decoded.
bool FitsPreview(int64_t width, int64_t height) {
  const int megabytes = QImageReader::allocationLimit();
  // A limit of 0 means no limit to Qt. With 256 megabytes the bound is 256 * 1024 * 1024 / 4 =
  // 67108864 pixels, so 8192 x 8192 just fits and 8193 x 8192 does not.
  const int64_t limit = megabytes <= 0 ? std::numeric_limits<int64_t>::max() / 4
                                       : int64_t(megabytes) * 1024 * 1024 / 4;
  // Dividing the limit instead of multiplying the sides avoids overflow, and the height is tested
  // first so that it is never a zero divisor.
  return width > 0 && height > 0 && width <= limit / height;
}

// The JPEG of a PSD thumbnail, decoded only when its header gives a size the
// preview takes.
bool DecodePreviewJpeg(CImage32& target, const uint8_t* bytes, size_t size) {
  // fromRawData does not copy, so the bytes must stay valid while the reader uses them.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "jpeg");
  // Asks for the size without decoding the picture; a header that yields no valid size is refused.
  const QSize declared = reader.size();
  if (!declared.isValid() || !FitsPreview(declared.width(), declared.height())) return false;
  return DecodeJpegCallback(target, bytes, size);
}

// Gives each picture class a plain function that fits TPreviewFormat::create.
template <typename T>
std::unique_ptr<TPreviewImage> Create() {
  return std::make_unique<T>();
}

void ShowPicture(QLabel& pane, const QString& path) {
  // A folder or a missing file counts as no picture, and the pane is cleared so that the previous
  // file's preview does not linger.
  const QImage picture = QFileInfo(path).isFile() ? LoadPreviewPicture(path) : QImage();
  if (picture.isNull()) {
    pane.clear();
    return;
  }
  // In a pane of 200 x 200, a 400 x 100 picture becomes 200 x 50.
  QPixmap pixmap = QPixmap::fromImage(picture);
  // Shrunk to the pane keeping its proportions; a small picture keeps its size.
  if (pixmap.width() > pane.width() || pixmap.height() > pane.height())
    pixmap = pixmap.scaled(pane.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  pane.setPixmap(pixmap);
}

}  // namespace

void CopyImage32ToBitmap(QImage& bitmap, const CImage32& image) {
  const int width = image.Width(), height = image.Height();
  bitmap = QImage(width, height, QImage::Format_RGB888);
  // QImage is null for an empty size or when its memory could not be had; there are no rows to
  // fill then.
  if (bitmap.isNull()) return;
  for (int y = 0; y < height; ++y) {
    const uint32_t* source = image.RowAddress(y);
    // Each row's address is asked for separately because QImage pads rows to four bytes: 5 pixels
    // take 15 bytes but occupy 16.
    uchar* target = bitmap.scanLine(y);
    // A row without storage is drawn black.
    if (source == nullptr) {
      std::memset(target, 0, size_t(width) * 3);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      // A source pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF336699
      // is stored as 33, 66, 99.
      target[3 * x] = uchar(source[x] >> 16);
      target[3 * x + 1] = uchar(source[x] >> 8);
      target[3 * x + 2] = uchar(source[x]);
    }
  }
}

bool TKvpImage::LoadFromFile(const QString& fileName) {
  CImage32 image;
  int32_t width = 0, height = 0;
  const bool read = ReadPackedDocumentThumbnail(image, LocalPath(fileName), width, height);
  CopyImage32ToBitmap(*this, image);
  return read;
}

bool TPSDImage::LoadFromFile(const QString& fileName) {
  CImage32 image;
  int32_t width = 0, height = 0;
  // The decoder is passed in, so a JPEG thumbnail meets the size bound of DecodePreviewJpeg before
  // it is decoded.
  const bool read = ReadPsdThumbnail(LocalPath(fileName), image, width, height, DecodePreviewJpeg);
  CopyImage32ToBitmap(*this, image);
  return read;
}

bool TMyPNGImage::LoadFromFile(const QString& fileName) {
  CPngDecoder decoder;
  if (!decoder.Open(LocalPath(fileName))) return false;
  // The size is known once the decoder is open, so an oversized picture is refused before its
  // pixels are read.
  if (!FitsPreview(decoder.GetWidth(), decoder.GetHeight())) return false;
  CImage32 image;
  if (!CopyPngToImage32(decoder, &image, nullptr)) return false;
  // Must come before the copy, which drops alpha; otherwise transparent pixels would show whatever
  // colour they store.
  image.FlattenOntoColor(0xFFFFFFFFu);
  CopyImage32ToBitmap(*this, image);
  return true;
}

void RegisterPreviewFormats() {
  std::vector<TPreviewFormat>& formats = Formats();
  if (!formats.empty()) return;
  formats.push_back({"kvp", "Kelvor Packed", &Create<TKvpImage>});
  formats.push_back({"png", "PNG Format", &Create<TMyPNGImage>});
  formats.push_back({"psd", "PSD", &Create<TPSDImage>});
}

const std::vector<TPreviewFormat>& PreviewFormats() { return Formats(); }

QImage LoadPreviewPicture(const QString& path) {
  // The suffix comes without its dot and lower-cased, the form in which the formats are
  // registered: "A.PNG" gives "png".
  const QString extension = QFileInfo(path).suffix().toLower();
  try {
    for (const TPreviewFormat& format : Formats()) {
      if (extension != QString::fromStdString(format.extension)) continue;
      std::unique_ptr<TPreviewImage> picture = format.create();
      if (!picture->LoadFromFile(path)) return QImage();
      // Returns the QImage part alone; its pixel data is shared by reference count, so it outlives
      // the picture object.
      return *picture;
    }
    const char* qtFormat = extension == "bmp"                          ? "bmp"
                           : extension == "jpg" || extension == "jpeg" ? "jpeg"
                                                                       : nullptr;
    if (qtFormat == nullptr) return QImage();
    QImageReader reader(path, qtFormat);
    // The extension picks the reader, not the file's content.
    reader.setDecideFormatFromContent(false);
    return reader.read();
  } catch (const std::bad_alloc&) {
    // Running out of memory previews as nothing; the exception must not pass through Qt's signal
    // delivery, from which the pane calls this.
    return QImage();
  }
}

QLabel* AttachPreviewPane(QFileDialog& dialog) {
  // A dialog without a grid layout gets no pane, and the caller receives null.
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (grid == nullptr) return nullptr;
  auto* pane = new QLabel(&dialog);
  pane->setObjectName("PreviewPane");
  pane->setFixedSize(kPaneSide, kPaneSide);
  pane->setAlignment(Qt::AlignCenter);
  pane->setFrameShape(QFrame::StyledPanel);
  // The column count is the index of the first free column, so the pane lands to the right of what
  // is there.
  grid->addWidget(pane, 1, grid->columnCount(), 1, 1, Qt::AlignTop);
  // With the pane as context, the connection ends when the pane is destroyed.
  QObject::connect(&dialog, &QFileDialog::currentChanged, pane,
                   [pane](const QString& path) { ShowPicture(*pane, path); });
  return pane;
}

}  // namespace gesk
