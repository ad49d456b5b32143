#pragma once

// The engine's clipboard (base/Clipboard.h) on the desktop's clipboard. The
// bitmap goes out as "image/bmp" (the same bitmap behind a 14-byte file
// header), text as UTF-8 and the private block under its own type. Any other
// image another program offers (PNG and the like) pastes as a 32-bit bitmap;
// a PNG is taken before the same program's bitmap file, which may have lost
// the alpha.

#include <QClipboard>
#include <QObject>

#include <memory>

#include "base/Clipboard.h"

class QMimeData;

namespace gesk {

inline constexpr char kBitmapMimeType[] = "image/bmp";
inline constexpr char kPngMimeType[] = "image/png";
inline constexpr char kPrivateBlockMimeType[] = "application/x-kelvorplus-block";

class CQtClipboard : public CClipboard {
 public:
  explicit CQtClipboard(QClipboard::Mode mode = QClipboard::Clipboard);
  ~CQtClipboard() override;

  // Always succeeds. Changes collect until Close hands them to the desktop
  // in one piece.
  bool Open() override;
  void Close() override;
  void Empty() override;
  bool HasFormat(TClipboardFormat format) override;
  bool GetData(TClipboardFormat format, std::vector<uint8_t>& data) override;
  void SetData(TClipboardFormat format, std::vector<uint8_t> data) override;
  // The desktop's word where it gives one; where it does not (offscreen,
  // the clipboard lives in this process), whether the content is still what
  // Close last handed over.
  bool OwnsContent() override;

 private:
  // The content as it stands: the pending one while changes collect.
  const QMimeData* Current() const;

  QClipboard::Mode mode_;
  std::unique_ptr<QMimeData> pending_;
  // Receives the clipboard's change notices while this object lives.
  std::unique_ptr<QObject> watcher_;
  bool handing_ = false;  // inside our own hand-over
  bool handedOver_ = false;
};

}  // namespace gesk
