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
#include "fileio/TiffRefusal.h"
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

namespace {

// One open as its steps share it.
struct TOpenRequest {
  TMainForm& form;
  const std::string& path;
  const std::string& ext;  // lower-case, with its dot
  bool recent;
  TOpenReaders& readers;
};

// How a reader's step ended: no document (the general import may still try),
// a document window, or refused with the user told already.
enum class TReadOutcome { kNone, kOpened, kRefused };

TReadOutcome Outcome(bool opened) { return opened ? TReadOutcome::kOpened : TReadOutcome::kNone; }

// Whether the user goes on with a file that another user holds locked, or
// that is open already.
bool ConfirmOpen(TMainForm& form, const std::string& path) {
  if (form.fileLock) {
    if (form.IsDocumentOpen(path)) return false;
    const std::string lockPath = path + ".lock";
    if (!FileExists(lockPath)) return true;
    const std::string text =
        Utf8ToSjis("ファイルは他のユーザーにロックされています。\n作業を続けますか？") + "\n\n" +
        ReadLockHolder(lockPath) + Utf8ToSjis(" が編集中");
    return ShowMessageBox(&form, text, kMessageIconWarning, kMessageButtonsOkCancel) ==
           kMessageAnswerOk;
  }
  if (!form.IsDocumentOpen(path)) return true;
  return ShowMessageBox(&form, Utf8ToSjis(path) + "\n\n" + GetMessageText(kAlreadyOpenText),
                        kMessageIconInformation, kMessageButtonsOkCancel) == kMessageAnswerOk;
}

std::unique_ptr<CMangaEngine> NewEngine(TMainForm& form) {
  CMangaAlign* align = FormAlign ? &FormAlign->GetAlign() : nullptr;
  return std::make_unique<CMangaEngine>(align, form.GetSystem());
}

// A new engine belongs to the open until a window takes it here.
CMangaEngine* ShowDocument(const TOpenRequest& request, std::unique_ptr<CMangaEngine> engine,
                           const std::string& name) {
  TMDIChild* child = request.form.CreateDocumentWindow("");
  CMangaEngine* document = engine.get();
  child->SetEngine(engine.release());
  request.form.AfterDocumentLoaded(child, name, request.recent);
  return document;
}

// A window made from tiles or an image; false when none was.
bool AfterImageWindow(const TOpenRequest& request, TMDIChild* child) {
  request.form.AfterDocumentLoaded(child, request.path, request.recent);
  return child != nullptr;
}

bool OpenPacked(const TOpenRequest& request) {
  TMainForm& form = request.form;
  TOpenResult result;
  result.Clear();
  auto engine = NewEngine(form);
  bool ok = false;
  {
    COpenProgress progress;
    ok = request.readers.readPacked(*engine, request.path, &form.GetFontList(), result,
                                    GetProgressCallback());
  }
  if (!ok) return false;
  CMangaEngine* document = ShowDocument(request, std::move(engine), request.path);
  form.ReportDamagedLayers(result.damagedLayers);
  form.ReportMissingFonts(*document);
  return true;
}

TReadOutcome OpenLayered(const TOpenRequest& request) {
  TMainForm& form = request.form;
  const std::string xmlPath =
      request.ext == ".kvxbin" ? ReplaceExtension(request.path, ".kvx") : request.path;
  if (!FileExists(xmlPath)) {
    ShowMessageBox(nullptr, "XML part not found! \n\n" + Utf8ToSjis(xmlPath), kMessageIconWarning,
                   kMessageButtonsOk);
    return TReadOutcome::kRefused;
  }
  // A save cut off between its two parts is made whole first; the binary
  // part lies beside the file a link leads to.
  RepairLayeredDocument(xmlPath);
  const std::string binaryPath = LayeredBinaryPartOf(xmlPath);
  if (!FileExists(binaryPath)) {
    ShowMessageBox(nullptr, "BINARY part not found! \n\n" + Utf8ToSjis(binaryPath),
                   kMessageIconWarning, kMessageButtonsOk);
    return TReadOutcome::kRefused;
  }
  TOpenResult result;
  result.Clear();
  auto engine = NewEngine(form);
  bool ok = false;
  {
    COpenProgress progress;
    ok = request.readers.readLayered(*engine, xmlPath, &form.GetFontList(), result,
                                     GetProgressCallback());
  }
  if (!ok) return TReadOutcome::kNone;
  CMangaEngine* document = ShowDocument(request, std::move(engine), xmlPath);
  form.ReportDamagedLayers(result.damagedLayers);
  form.ReportMissingFonts(*document);
  return TReadOutcome::kOpened;
}

// A vector-layer file opens as a page whose one layer is a vector layer;
// the canvas then takes the size the file gives the layer.
bool OpenVectorFile(const TOpenRequest& request) {
  TMainForm& form = request.form;
  CWaitCursorScope wait;
  TMDIChild* child = form.CreateDocumentWindow("");
  CMangaEngine* engine = child->GetEngine();
  engine->NewCanvas(10, 10, kLayerVector);
  engine->SetDpi(300);
  CMangaLayer* layer = engine->GetCurrentLayer();
  layer->GetVectorList().Clear();
  {
    COpenProgress progress;
    request.readers.loadVectorFile(*layer, request.path, &form.GetFontList(),
                                   GetProgressCallback());
  }
  int32_t width = layer->GetWidth(), height = layer->GetHeight();
  VectorFilePageSize(request.path, width, height);
  engine->ResizeCanvas(width, height, 0, nullptr);
  engine->SetName(request.path);
  child->GetUndo()->Clear();
  form.AfterDocumentLoaded(child, request.path, request.recent);
  return true;
}

// why receives what the failure message adds when the reader knows it.
bool OpenPsd(const TOpenRequest& request, std::string& why) {
  bool grey = false;
  if (request.readers.isPsdGray(request.path) &&
      ShowMessageBox(&request.form, GetMessageText(kIgnoreColourText), kMessageIconInformation,
                     kMessageButtonsYesNo) == kMessageAnswerYes)
    grey = true;
  auto engine = NewEngine(request.form);
  bool opened = false;
  {
    COpenProgress progress;
    opened = request.readers.readPsd(request.path, *engine, true, grey, GetProgressCallback());
  }
  if (opened)
    ShowDocument(request, std::move(engine), request.path);
  else
    why = PsdRefusalText(ProbePsdRefusal(request.path));
  return opened;
}

// why receives what the failure message adds when the reader knows it.
bool OpenTiff(const TOpenRequest& request, std::string& why) {
  CImageTile32 tiles32;
  CImageTile8 tiles8;
  CImageTile1 tiles1;
  int dpi = 600, depth = 0;
  bool read = false;
  {
    COpenProgress progress;
    read = request.readers.readTiff(&tiles32, &tiles8, &tiles1, dpi, depth, request.path,
                                    GetProgressCallback());
  }
  if (!read) {
    why = TiffRefusalText(ProbeTiffRefusal(request.path));
    return false;
  }
  return AfterImageWindow(request,
                          request.form.NewDocumentFromTiles(depth == 24 ? &tiles32 : nullptr,
                                                            depth == 8 ? &tiles8 : nullptr,
                                                            depth == 1 ? &tiles1 : nullptr, dpi));
}

// Only a page the decoder filled opens: a broken image goes on to the
// general import, which refuses it too.
bool OpenPng(const TOpenRequest& request) {
  CPngDecoder decoder;
  if (!request.readers.openPng(decoder, request.path)) return false;
  TMDIChild* child = nullptr;
  COpenProgress progress;
  if (decoder.GetBitsPerPixel() != 8 || decoder.GetColorType() == 3) {
    CImageTile32 tiles;
    if (request.readers.readPng32(decoder, &tiles, GetProgressCallback()))
      child = request.form.NewDocumentFromTiles(&tiles, nullptr, nullptr, 600);
  } else {
    CImageTile8 tiles;
    if (request.readers.readPng8(decoder, &tiles, GetProgressCallback()))
      child = request.form.NewDocumentFromTiles(nullptr, &tiles, nullptr, 600);
  }
  return AfterImageWindow(request, child);
}

bool OpenBmp(const TOpenRequest& request) {
  const TOpenReaders& readers = request.readers;
  const std::string& path = request.path;
  TMainForm& form = request.form;
  int bits = 0;
  bool compressed = false, coloured = false;
  if (!readers.probeBmp(path, bits, compressed, coloured)) return false;
  TMDIChild* child = nullptr;
  COpenProgress progress;
  int dpi = 600;
  if (bits == 24 || (bits == 8 && coloured)) {
    CImageTile32 tiles;
    const bool ok = bits == 24 ? readers.readBmp24(&tiles, path, dpi, GetProgressCallback())
                               : readers.readBmp8Colour(&tiles, path, dpi, GetProgressCallback());
    if (ok) child = form.NewDocumentFromTiles(&tiles, nullptr, nullptr, dpi);
  } else if (bits == 8) {
    CImageTile8 tiles;
    if (readers.readBmp8Grey(&tiles, path, dpi, GetProgressCallback()))
      child = form.NewDocumentFromTiles(nullptr, &tiles, nullptr, dpi);
  } else if (bits == 1) {
    CImageTile1 tiles;
    if (readers.readBmp1(&tiles, path, dpi, GetProgressCallback()))
      child = form.NewDocumentFromTiles(nullptr, nullptr, &tiles, dpi);
  }
  return AfterImageWindow(request, child);
}

// The general image import, for what no reader of its own opened.
bool ImportImage(const TOpenRequest& request) {
  CWaitCursorScope wait;
  CImage32 image;
  int dpi = 600;
  if (!request.readers.loadImageFile(image, request.path, request.ext, dpi)) return false;
  return AfterImageWindow(request,
                          request.form.NewDocumentFromImage(&image, nullptr, nullptr, dpi));
}

// The reader of the file's extension.
TReadOutcome ReadByExtension(const TOpenRequest& request, std::string& why) {
  const std::string& ext = request.ext;
  if (ext == ".kvp") return Outcome(OpenPacked(request));
  if (ext == ".kvx" || ext == ".kvxbin") return OpenLayered(request);
  if (ext == ".rvl") return Outcome(OpenVectorFile(request));
  if (ext == ".psd") return Outcome(OpenPsd(request, why));
  if (ext == ".tif" || ext == ".tiff") return Outcome(OpenTiff(request, why));
  if (ext == ".png") return Outcome(OpenPng(request));
  if (ext == ".bmp") return Outcome(OpenBmp(request));
  return TReadOutcome::kNone;
}

std::set<QMdiSubWindow*> WindowsOf(const QMdiArea* area) {
  std::set<QMdiSubWindow*> windows;
  if (area)
    for (QMdiSubWindow* sub : area->subWindowList()) windows.insert(sub);
  return windows;
}

}  // namespace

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
  if (!ConfirmOpen(*this, path)) return false;

  const TOpenRequest request{*this, path, ext, recent, readers};
  // Windows made by this call, so that one left by a reader that threw goes
  // again.
  const std::set<QMdiSubWindow*> before = WindowsOf(MdiArea);
  bool opened = false;
  // What the message adds to "Open failed" when a reader knows the reason.
  std::string why;
  try {
    const TReadOutcome outcome = ReadByExtension(request, why);
    if (outcome == TReadOutcome::kRefused) return false;
    opened = outcome == TReadOutcome::kOpened;
    if (!opened && ext != ".psd") opened = ImportImage(request);
  } catch (...) {
    // Whatever a reader throws ends here: the open failed, and a window it
    // left half-made goes.
    opened = false;
    for (QMdiSubWindow* sub : WindowsOf(MdiArea))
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
