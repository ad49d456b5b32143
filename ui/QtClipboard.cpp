/*
 * Collects clipboard changes in a QMimeData of its own and gives them to the desktop in one step.
 * Open drops what is pending, Empty or SetData starts a new pending content, and Close hands it
 * over; reads go through Current, so they see the pending content first. Bitmaps are converted
 * between bare bitmap blocks and bitmap files, text between Shift-JIS and Unicode. Two flags, set
 * around the hand-over and cleared by change notices, let OwnsContent answer where the desktop
 * does not.
 */
#include "ui/QtClipboard.h"

#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <cstring>

#include "base/LittleEndian.h"
#include "base/TextConvert.h"
#include "image/DibBlock.h"

namespace gesk {

namespace {

QByteArray ToBytes(const std::vector<uint8_t>& data) {
  return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

std::vector<uint8_t> FromBytes(const QByteArray& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A picture of another program as a 32-bit bitmap, straight alpha.
bool DibFromImage(const QImage& picture, std::vector<uint8_t>& dib) {
  if (picture.isNull()) return false;
  // The conversion also undoes premultiplied alpha, so the colours are stored straight.
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  CDibBlock block;
  if (!block.Create(image.width(), image.height(), 32, {})) return false;
  for (int y = 0; y < image.height(); ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    uint8_t* dst = block.Row(y);
    // Each source pixel is a 0xAARRGGBB word in the host's byte order; stored little-endian it
    // becomes the bytes B, G, R, A on every host.
    for (int x = 0; x < image.width(); ++x) StoreLE32(dst + 4 * x, src[x]);
  }
  dib = std::move(block.Bytes());
  return true;
}

}  // namespace

// The watcher is the context object of the connection, so destroying it with this object ends the
// notices and the captured pointer cannot be used afterwards.
CQtClipboard::CQtClipboard(QClipboard::Mode mode) : mode_(mode), watcher_(new QObject) {
  if (QGuiApplication::instance() == nullptr) return;
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, watcher_.get(),
                   [this](QClipboard::Mode changed) {
                     // A notice that arrives during our own setMimeData is not a foreign change
                     // and must not clear the flag.
                     if (changed == mode_ && !handing_) handedOver_ = false;
                   });
}

// Defined here because unique_ptr needs the complete QMimeData to delete it, and the header only
// declares that class.
CQtClipboard::~CQtClipboard() = default;

bool CQtClipboard::Open() {
  pending_.reset();
  return true;
}

void CQtClipboard::Close() {
  // With nothing emptied or set since Open, the desktop's content stays untouched.
  if (!pending_) return;
  handing_ = true;
  // The clipboard takes ownership of the object, hence release.
  QGuiApplication::clipboard()->setMimeData(pending_.release(), mode_);
  handing_ = false;
  // Set after the hand-over, so that it describes the content that is now on the desktop.
  handedOver_ = true;
}

bool CQtClipboard::OwnsContent() {
  if (pending_) return true;
  QClipboard* clipboard = QGuiApplication::clipboard();
  const bool owns =
      mode_ == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
  return owns || handedOver_;
}

// An empty object is not the same as none: it hides the desktop's content from Current and keeps
// SetData from carrying the old formats over.
void CQtClipboard::Empty() { pending_ = std::make_unique<QMimeData>(); }

const QMimeData* CQtClipboard::Current() const {
  return pending_ ? pending_.get() : QGuiApplication::clipboard()->mimeData(mode_);
}

bool CQtClipboard::HasFormat(TClipboardFormat format) {
  const QMimeData* data = Current();
  if (!data) return false;
  switch (format) {
    case TClipboardFormat::Dib:
      return data->hasFormat(kBitmapMimeType) || data->hasImage();
    case TClipboardFormat::Text:
      return data->hasText();
    case TClipboardFormat::Private:
      return data->hasFormat(kPrivateBlockMimeType);
  }
  return false;
}

bool CQtClipboard::GetData(TClipboardFormat format, std::vector<uint8_t>& out) {
  const QMimeData* data = Current();
  if (!data) return false;
  switch (format) {
    case TClipboardFormat::Dib: {
      // Our own copies come as a bitmap file only. A program that offers PNG
      // too may write its bitmap file without the alpha (Qt writes 24 bits),
      // so its picture is read from the PNG.
      if (!data->hasFormat(kPrivateBlockMimeType) && data->hasFormat(kPngMimeType) &&
          DibFromImage(QImage::fromData(data->data(kPngMimeType), "PNG"), out)) {
        return true;
      }
      // A missing format gives an empty array, so the isEmpty check covers that case too. The
      // array must outlive the pointer taken from it.
      const QByteArray file = data->data(kBitmapMimeType);
      const auto* bytes = reinterpret_cast<const uint8_t*>(file.constData());
      if (!file.isEmpty() && DibFromBmpFile({bytes, size_t(file.size())}, out)) return true;
      // A bitmap our reader refuses, or another kind of picture: as Qt reads it.
      return data->hasImage() && DibFromImage(qvariant_cast<QImage>(data->imageData()), out);
    }
    case TClipboardFormat::Text: {
      if (!data->hasText()) return false;
      const std::string text = Utf8ToSjis(data->text().toStdString());
      out.assign(text.begin(), text.end());
      // The text always ends in a zero byte, so even an empty text yields one byte.
      out.push_back(0);
      return true;
    }
    case TClipboardFormat::Private:
      if (!data->hasFormat(kPrivateBlockMimeType)) return false;
      out = FromBytes(data->data(kPrivateBlockMimeType));
      return true;
  }
  return false;
}

void CQtClipboard::SetData(TClipboardFormat format, std::vector<uint8_t> data) {
  // Only the first SetData without an Empty before it copies from the desktop; later ones add to
  // the same pending object.
  if (!pending_) {
    // Added to what is there: our own formats are carried over.
    pending_ = std::make_unique<QMimeData>();
    if (const QMimeData* current = QGuiApplication::clipboard()->mimeData(mode_)) {
      for (const char* type : {kBitmapMimeType, kPrivateBlockMimeType}) {
        if (current->hasFormat(type)) pending_->setData(type, current->data(type));
      }
      if (current->hasText()) pending_->setText(current->text());
    }
  }
  switch (format) {
    case TClipboardFormat::Dib:
      pending_->setData(kBitmapMimeType, ToBytes(BmpFileFromDib(data)));
      break;
    case TClipboardFormat::Text: {
      // Engine text ends at its zero byte.
      const auto end = std::find(data.begin(), data.end(), uint8_t(0));
      pending_->setText(QString::fromStdString(SjisToUtf8(std::string(data.begin(), end))));
      break;
    }
    case TClipboardFormat::Private:
      pending_->setData(kPrivateBlockMimeType, ToBytes(data));
      break;
  }
}

}  // namespace gesk
