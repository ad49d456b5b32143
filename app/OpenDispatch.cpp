// File > Open's dispatcher: the reader by the file's lower-case extension,
// then the document window and the steps every opened document shares.

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "app/DocumentLocks.h"
#include "app/OpenReaders.h"
#include "app/ProgressWin.h"
#include "app/childwin.h"
#include "app/main.h"
#include "base/FontList.h"
#include "base/MessageText.h"
#include "base/NumberParse.h"
#include "base/PathHelpers.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "base/XmlHelpers.h"
#include "docfile/LayeredDocument.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "fileio/FileFilters.h"
#include "fileio/ImageImport.h"
#include "fileio/PngRead.h"
#include "fileio/PsdRefusal.h"
#include "image/Image32.h"
#include "input/WaitCursor.h"
#include "platform/MessageBoxHost.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/ObjectWin.h"

namespace gesk {

namespace {

// Message numbers.
constexpr int kMissingFontsText = 14;
constexpr int kAlreadyOpenText = 89;
constexpr int kNoFileText = 90;
constexpr int kIgnoreColourText = 13;
// The lock file holds a user name; more than this is not read.
constexpr size_t kLockFileReadLimit = 4096;

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

std::string ReadLockHolder(const std::string& lockPath) {
  std::string text;
  if (FILE* f = std::fopen(lockPath.c_str(), "rb")) {
    text.resize(kLockFileReadLimit);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
  }
  return text;
}

// The page size a vector-layer file names ("w" and "h" of its root), which
// the layer reader leaves aside; unchanged unless both are sides a canvas
// can have.
void VectorFilePageSize(const std::string& path, int32_t& width, int32_t& height) {
  TiXmlDocument xml;
  if (!XmlLoadFile(xml, path)) return;
  const TiXmlElement* root = xml.FirstChildElement("VL");
  int32_t w = 0, h = 0;
  if (root == nullptr || !TryParseInt32(XmlGetAttribute(root, "w"), w) ||
      !TryParseInt32(XmlGetAttribute(root, "h"), h))
    return;
  if (w < 1 || h < 1 || w > 32760 || h > 32760) return;
  width = w;
  height = h;
}

// BeginProgress and EndProgress around one reader, also when it throws.
class COpenProgress {
 public:
  COpenProgress() { BeginProgress(false); }
  ~COpenProgress() { EndProgress(); }
  COpenProgress(const COpenProgress&) = delete;
  COpenProgress& operator=(const COpenProgress&) = delete;
};

}  // namespace

bool TMainForm::IsDocumentOpen(const std::string& path) const {
  std::string name = path;
  const std::string ext = LowerFileExtension(path);
  if (ext == ".kvxbin") name = ReplaceExtension(path, ".kvx");
  if (MdiArea == nullptr) return false;
  for (QMdiSubWindow* sub : MdiArea->subWindowList()) {
    const auto* child = qobject_cast<TMDIChild*>(sub);
    if (child && child->GetEngine() && child->GetEngine()->GetName() == name) return true;
  }
  return false;
}

void TMainForm::AfterDocumentLoaded(TMDIChild* child, const std::string& path, bool recent) {
  if (child == nullptr) return;
  FitNewDocumentView(child);
  if (FormNavi) FormNavi->FormResize();
  if (FormLayer) FormLayer->FormResize();
  if (FormObject) FormObject->FormResize();
  if (recent) {
    recentFiles.Add(path);
    const size_t slash = path.find_last_of('/');
    recentFolders.Add(slash == std::string::npos ? std::string() : path.substr(0, slash));
  }
  if (child->GetEngine()) child->GetEngine()->SetName(path);
  child->UpdateStatus();
}

namespace {

std::vector<std::string> MissingFonts(TMainForm& form, const CMangaEngine& engine, bool first) {
  std::vector<std::string> names, missing;
  engine.CollectFontNames(names);
  if (names.empty()) return missing;
  CFontList& fonts = form.GetFontList();
  for (const std::string& name : names) {
    int index = -1;
    if (fonts.Find(name, index)) continue;
    missing.push_back(name);
    if (first) break;
  }
  return missing;
}

}  // namespace

void TMainForm::ReportMissingFonts(const CMangaEngine& engine) {
  const std::vector<std::string> missing = MissingFonts(*this, engine, false);
  if (missing.empty()) return;
  std::string text = GetMessageText(kMissingFontsText) + "\n\n";
  for (const std::string& name : missing) text += name + "\n";
  ShowMessageBox(nullptr, text, kMessageIconWarning, kMessageButtonsOk);
}

void TMainForm::ReportDamagedLayers(const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::string text = Utf8ToSjis(kDamagedLayersText) + "\n\n";
  for (const std::string& name : names) text += name + "\n";
  ShowMessageBox(this, text, kMessageIconWarning, kMessageButtonsOk);
}

bool TMainForm::HasMissingFonts(const CMangaEngine& engine) {
  return !MissingFonts(*this, engine, true).empty();
}

bool TMainForm::OpenFile(const std::string& path, bool recent) {
  if (!FileExists(path)) {
    ShowMessageBox(this, Utf8ToSjis(path) + "\n\n" + GetMessageText(kNoFileText),
                   kMessageIconWarning, kMessageButtonsOk);
    return false;
  }
  const std::string ext = LowerFileExtension(path);
  TOpenReaders& readers = OpenReaders();
  if (ext == ".bs") {
    if (readers.installScript) readers.installScript(path);
    return false;
  }

  if (fileLock) {
    if (IsDocumentOpen(path)) return false;
    const std::string lockPath = path + ".lock";
    if (FileExists(lockPath)) {
      const std::string text =
          Utf8ToSjis("ファイルは他のユーザーにロックされています。\n作業を続けますか？") + "\n\n" +
          ReadLockHolder(lockPath) + Utf8ToSjis(" が編集中");
      if (ShowMessageBox(this, text, kMessageIconWarning, kMessageButtonsOkCancel) !=
          kMessageAnswerOk)
        return false;
    }
  } else if (IsDocumentOpen(path)) {
    if (ShowMessageBox(this, Utf8ToSjis(path) + "\n\n" + GetMessageText(kAlreadyOpenText),
                       kMessageIconInformation, kMessageButtonsOkCancel) != kMessageAnswerOk)
      return false;
  }

  TOpenResult result;
  result.Clear();
  CMangaAlign* align = FormAlign ? &FormAlign->GetAlign() : nullptr;
  const auto newEngine = [&] { return std::make_unique<CMangaEngine>(align, &system_); };
  // A new engine belongs to this call until a window takes it.
  const auto show = [&](std::unique_ptr<CMangaEngine> engine, const std::string& name) {
    TMDIChild* child = CreateDocumentWindow("");
    CMangaEngine* document = engine.get();
    child->SetEngine(engine.release());
    AfterDocumentLoaded(child, name, recent);
    return document;
  };

  // Windows made by this call, so that one left by a reader that threw goes
  // again.
  std::set<QMdiSubWindow*> before;
  if (MdiArea)
    for (QMdiSubWindow* sub : MdiArea->subWindowList()) before.insert(sub);

  bool opened = false;
  // What the message adds to "Open failed" when a reader knows the reason.
  std::string why;
  try {
    if (ext == ".kvp") {
      auto engine = newEngine();
      bool ok = false;
      {
        COpenProgress progress;
        ok = readers.readPacked(*engine, path, &GetFontList(), result, GetProgressCallback());
      }
      if (ok) {
        CMangaEngine* document = show(std::move(engine), path);
        ReportDamagedLayers(result.damagedLayers);
        ReportMissingFonts(*document);
        opened = true;
      }
    }

    if (ext == ".kvx" || ext == ".kvxbin") {
      const std::string xmlPath = ext == ".kvxbin" ? ReplaceExtension(path, ".kvx") : path;
      if (!FileExists(xmlPath)) {
        ShowMessageBox(nullptr, "XML part not found! \n\n" + Utf8ToSjis(xmlPath),
                       kMessageIconWarning, kMessageButtonsOk);
        return false;
      }
      // A save cut off between its two parts is made whole first; the
      // binary part lies beside the file a link leads to.
      RepairLayeredDocument(xmlPath);
      const std::string binaryPath = LayeredBinaryPartOf(xmlPath);
      if (!FileExists(binaryPath)) {
        ShowMessageBox(nullptr, "BINARY part not found! \n\n" + Utf8ToSjis(binaryPath),
                       kMessageIconWarning, kMessageButtonsOk);
        return false;
      }
      auto engine = newEngine();
      bool ok = false;
      {
        COpenProgress progress;
        ok = readers.readLayered(*engine, xmlPath, &GetFontList(), result, GetProgressCallback());
      }
      if (ok) {
        CMangaEngine* document = show(std::move(engine), xmlPath);
        ReportDamagedLayers(result.damagedLayers);
        ReportMissingFonts(*document);
        opened = true;
      }
    }

    if (ext == ".rvl") {
      // A vector-layer file opens as a page whose one layer is a vector
      // layer; the canvas then takes the size the file gives the layer.
      CWaitCursorScope wait;
      TMDIChild* child = CreateDocumentWindow("");
      CMangaEngine* engine = child->GetEngine();
      engine->NewCanvas(10, 10, kLayerVector);
      engine->SetDpi(300);
      CMangaLayer* layer = engine->GetCurrentLayer();
      layer->GetVectorList().Clear();
      {
        COpenProgress progress;
        readers.loadVectorFile(*layer, path, &GetFontList(), GetProgressCallback());
      }
      int32_t width = layer->GetWidth(), height = layer->GetHeight();
      VectorFilePageSize(path, width, height);
      engine->ResizeCanvas(width, height, 0, nullptr);
      engine->SetName(path);
      child->GetUndo()->Clear();
      AfterDocumentLoaded(child, path, recent);
      opened = true;
    }

    if (ext == ".psd") {
      bool grey = false;
      if (readers.isPsdGray(path) &&
          ShowMessageBox(this, GetMessageText(kIgnoreColourText), kMessageIconInformation,
                         kMessageButtonsYesNo) == kMessageAnswerYes)
        grey = true;
      auto engine = newEngine();
      {
        COpenProgress progress;
        opened = readers.readPsd(path, *engine, true, grey, GetProgressCallback());
      }
      if (opened)
        show(std::move(engine), path);
      else
        why = PsdRefusalText(ProbePsdRefusal(path));
    }

    if (ext == ".tif" || ext == ".tiff") {
      CImageTile32 tiles32;
      CImageTile8 tiles8;
      CImageTile1 tiles1;
      int dpi = 600, depth = 0;
      {
        COpenProgress progress;
        opened =
            readers.readTiff(&tiles32, &tiles8, &tiles1, dpi, depth, path, GetProgressCallback());
      }
      if (opened) {
        TMDIChild* child =
            NewDocumentFromTiles(depth == 24 ? &tiles32 : nullptr, depth == 8 ? &tiles8 : nullptr,
                                 depth == 1 ? &tiles1 : nullptr, dpi);
        AfterDocumentLoaded(child, path, recent);
        opened = child != nullptr;
      }
    }

    if (ext == ".png") {
      CPngDecoder decoder;
      if (readers.openPng(decoder, path)) {
        // Only a page the decoder filled opens: a broken image goes on to
        // the general import below, which refuses it too.
        TMDIChild* child = nullptr;
        COpenProgress progress;
        if (decoder.GetBitsPerPixel() != 8 || decoder.GetColorType() == 3) {
          CImageTile32 tiles;
          if (readers.readPng32(decoder, &tiles, GetProgressCallback()))
            child = NewDocumentFromTiles(&tiles, nullptr, nullptr, 600);
        } else {
          CImageTile8 tiles;
          if (readers.readPng8(decoder, &tiles, GetProgressCallback()))
            child = NewDocumentFromTiles(nullptr, &tiles, nullptr, 600);
        }
        AfterDocumentLoaded(child, path, recent);
        opened = child != nullptr;
      }
    }

    if (ext == ".bmp") {
      int bits = 0;
      bool compressed = false, coloured = false;
      if (readers.probeBmp(path, bits, compressed, coloured)) {
        TMDIChild* child = nullptr;
        COpenProgress progress;
        int dpi = 600;
        if (bits == 24 || (bits == 8 && coloured)) {
          CImageTile32 tiles;
          const bool ok = bits == 24
                              ? readers.readBmp24(&tiles, path, dpi, GetProgressCallback())
                              : readers.readBmp8Colour(&tiles, path, dpi, GetProgressCallback());
          if (ok) child = NewDocumentFromTiles(&tiles, nullptr, nullptr, dpi);
        } else if (bits == 8) {
          CImageTile8 tiles;
          if (readers.readBmp8Grey(&tiles, path, dpi, GetProgressCallback()))
            child = NewDocumentFromTiles(nullptr, &tiles, nullptr, dpi);
        } else if (bits == 1) {
          CImageTile1 tiles;
          if (readers.readBmp1(&tiles, path, dpi, GetProgressCallback()))
            child = NewDocumentFromTiles(nullptr, nullptr, &tiles, dpi);
        }
        AfterDocumentLoaded(child, path, recent);
        opened = child != nullptr;
      }
    }

    if (!opened && ext != ".psd") {
      CWaitCursorScope wait;
      CImage32 image;
      int dpi = 600;
      if (readers.loadImageFile(image, path, ext, dpi)) {
        TMDIChild* child = NewDocumentFromImage(&image, nullptr, nullptr, dpi);
        AfterDocumentLoaded(child, path, recent);
        opened = child != nullptr;
      }
    }
  } catch (...) {
    // Whatever a reader throws ends here: the open failed, and a window it
    // left half-made goes.
    opened = false;
    if (MdiArea)
      for (QMdiSubWindow* sub : MdiArea->subWindowList())
        if (!before.count(sub)) delete sub;
  }

  if (opened) {
    if (recent) lastOpenFile = path;
    if (fileLock) CreateDocumentLock(this, path);
  } else {
    ShowMessageBox(this, OpenFailedMessage(path) + (why.empty() ? "" : "\n\n" + why),
                   kMessageIconWarning, kMessageButtonsOk);
  }
  return opened;
}

}  // namespace gesk
