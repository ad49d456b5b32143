#pragma once

// The clipboard as the engine sees it: a few formats of bytes that are set and
// read between Open and Close. The program installs the window system's
// clipboard; until then, and in tests, an in-memory one answers.

#include <cstdint>
#include <map>
#include <vector>

namespace gesk {

enum class TClipboardFormat {
  Dib,      // a packed device-independent bitmap: header, colour table, rows
  Text,     // engine text (Shift_JIS) followed by one zero byte
  Private,  // the program's own block: tag, kind, size, payload
};

class CClipboard {
 public:
  virtual ~CClipboard() = default;

  // False when the clipboard cannot be had now; only after a successful Open
  // may the others be called, and Close ends every Open.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Removes every format.
  virtual void Empty() = 0;
  virtual bool HasFormat(TClipboardFormat format) = 0;
  // False when the format is not there.
  virtual bool GetData(TClipboardFormat format, std::vector<uint8_t>& data) = 0;
  // Adds or replaces one format, keeping the others.
  virtual void SetData(TClipboardFormat format, std::vector<uint8_t> data) = 0;
  // Whether this process wrote what the clipboard holds now (another
  // running copy of the program may have written the same formats).
  virtual bool OwnsContent() { return true; }
};

// Formats in a map. SetLocked(true) makes Open fail, as when another program
// holds the clipboard.
class CMemoryClipboard : public CClipboard {
 public:
  bool Open() override;
  void Close() override { open_ = false; }
  void Empty() override {
    formats_.clear();
    foreign_ = false;
  }
  bool HasFormat(TClipboardFormat format) override { return formats_.count(format) != 0; }
  bool GetData(TClipboardFormat format, std::vector<uint8_t>& data) override;
  void SetData(TClipboardFormat format, std::vector<uint8_t> data) override;

  bool OwnsContent() override { return !foreign_; }

  void SetLocked(bool locked) { locked_ = locked; }
  bool IsOpen() const { return open_; }
  // As when another process put the content there; the next Empty or
  // SetData makes it this process's again.
  void SetForeign(bool foreign) { foreign_ = foreign; }

 private:
  std::map<TClipboardFormat, std::vector<uint8_t>> formats_;
  bool locked_ = false;
  bool open_ = false;
  bool foreign_ = false;
};

// The installed clipboard; an in-memory one until another is installed.
CClipboard& GetClipboard();
// Null puts the in-memory clipboard back.
void SetClipboard(CClipboard* clipboard);

// Installs a clipboard for the lifetime of the scope and puts the previous
// one back afterwards.
class CClipboardScope {
 public:
  explicit CClipboardScope(CClipboard& clipboard);
  ~CClipboardScope();
  CClipboardScope(const CClipboardScope&) = delete;
  CClipboardScope& operator=(const CClipboardScope&) = delete;

 private:
  CClipboard* previous_;
};

// Open for the lifetime of the object when Open succeeded.
class CClipboardOpen {
 public:
  CClipboardOpen() : clipboard_(GetClipboard()), open_(clipboard_.Open()) {}
  ~CClipboardOpen() {
    if (open_) clipboard_.Close();
  }
  CClipboardOpen(const CClipboardOpen&) = delete;
  CClipboardOpen& operator=(const CClipboardOpen&) = delete;

  explicit operator bool() const { return open_; }
  CClipboard* operator->() { return &clipboard_; }

 private:
  CClipboard& clipboard_;
  bool open_;
};

}  // namespace gesk
