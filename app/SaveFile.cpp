// Saving a document: File > Save and Save As, the dispatcher that picks the
// writer by the extension and asks the format's questions, and the Save As
// dialog.

#include <QApplication>

#include <memory>
#include <string>

#include "app/DocumentFrame.h"
#include "app/DocumentLocks.h"
#include "app/MainEvent.h"
#include "app/MainSettings.h"
#include "app/ProgressWin.h"
#include "app/SaveAsDialog.h"
#include "app/SaveWriters.h"
#include "app/childwin.h"
#include "base/MessageText.h"
#include "base/PathHelpers.h"
#include "base/ProgressWindow.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/ComposeOptions.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "fileio/FileFilters.h"
#include "fileio/FolderProbe.h"
#include "fileio/JpegWrite.h"
#include "image/RectHelpers.h"
#include "image/TileTransparency.h"
#include "input/WaitCursor.h"
#include "platform/MessageBoxHost.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/PSDOptionWin.h"
#include "ui/panels/AlignWin.h"
#include "view/MangaNaviView.h"

namespace gesk {
namespace {

// Lets SaveLayerPixels write the layer's own tile without a copy. Size alone is not enough: a
// layer as large as the page but moved by one pixel fails the offset test and is exported to a
// page copy first.
bool CoversCanvas(const CMangaLayer& layer, const CMangaEngine& doc) {
  return layer.GetOffsetX() == 0 && layer.GetOffsetY() == 0 && layer.GetWidth() == doc.GetWidth() &&
         layer.GetHeight() == doc.GetHeight();
}

}  // namespace

// Save under a known path, without the Save As dialog. An unsupported extension is refused before
// SaveFile touches the lock or the disk. The cancelled flag is dropped here, so a caller sees the
// same false for a refusal, a cancelled question and a failed write.
bool TMDIChild::SaveToPath(const std::string& path) {
  const std::string extension = LowerExtension(path);
  if (!IsSavableExtension(extension)) {
    ShowMessageBox(this, GetMessageText(4), kMessageIconWarning, kMessageButtonsOk);
    return false;
  }
  bool cancelled = false;
  return SaveFile(path, extension, cancelled);
}

// The single-layer shortcut: the current layer's stored pixels as they are,
// without its colour, opacity or blend mode. tried is set when the format
// takes this road; the result is then the writer's.
bool TMDIChild::SaveLayerPixels(const std::string& path, const std::string& extension,
                                bool& tried) {
  CMangaEngine& doc = *engine_;
  CMangaLayer& layer = *doc.GetCurrentLayer();
  const int32_t kind = layer.GetType();
  const bool bmp = extension == ".bmp";
  const bool tiff = extension == ".tif" || extension == ".tiff";
  // A 32-bit layer is kept off this road for PNG, because SaveComposite has to settle the alpha
  // question for it first.
  const bool png = extension == ".png" && kind != kLayer32;
  // Returning with tried still false sends SaveFile on to its other format branches.
  if (!bmp && !tiff && !png) return false;
  const TSaveWriters& w = SaveWriters();
  const int32_t dpi = doc.GetDpi();
  const TProgressCallback fn = GetProgressCallback();
  const bool whole = CoversCanvas(layer, doc);
  CImageTile32 copy32;
  CImageTile8 copy8;
  CImageTile1 copy1;
  // Set before the writer runs, so that a failed write counts as the final result and SaveFile
  // does not go on to SaveComposite.
  tried = true;
  CProgressScope progress(false);
  switch (kind) {
    case kLayer32: {
      // The copy is filled only when the layer does not match the page. It is declared outside the
      // switch, so source stays valid through the write.
      if (!whole) ExportCurrentLayerTiles32(this, copy32);
      const CImageTile32& source = whole ? layer.GetTile32() : copy32;
      return bmp ? w.WriteBmpTile32(source, path, dpi, fn)
                 : w.WriteTiffTile32(source, path, dpi, fn);
    }
    case kLayer8: {
      if (!whole) ExportCurrentLayerTiles8(this, copy8);
      const CImageTile8& source = whole ? layer.GetTile8() : copy8;
      // The PNG writers of the table take no resolution, so dpi reaches only the BMP and TIFF
      // files.
      if (png) return w.WritePngTile8(source, path, fn);
      return bmp ? w.WriteBmpTile8(source, path, dpi, fn) : w.WriteTiffTile8(source, path, dpi, fn);
    }
    // Each remaining type is read as 1-bit pixels. SaveFile must therefore keep vector layers out,
    // which it does before calling.
    default: {
      if (!whole) ExportCurrentLayerTiles1(this, copy1);
      const CImageTile1& source = whole ? layer.GetTile1() : copy1;
      if (png) return w.WritePngTile1(source, path, fn);
      return bmp ? w.WriteBmpTile1(source, path, dpi, fn) : w.WriteTiffTile1(source, path, dpi, fn);
    }
  }
}

// Asks the PSD options, then either writes the document with its layers or flattens it into a
// temporary engine and writes that. A false result with cancelled unset means that the flattening
// or the writer failed.
bool TMDIChild::SaveAsPsd(const std::string& path, bool& cancelled) {
  CMangaEngine& doc = *engine_;
  const int32_t n = doc.GetLayerCount();
  TFormPSDOption* form = FormPSDOption;
  // Without the form nothing can be asked. This counts as a cancel, so Save As shows no failure
  // message.
  if (form == nullptr) {
    cancelled = true;
    return false;
  }
  form->CheckBoxColor->setEnabled(doc.HasColouredInkLayers());
  // Combining makes no difference to a document with one layer, so the box is offered only for
  // other counts.
  form->CheckBoxCombine->setEnabled(n != 1);
  form->UpdateControls(&doc);
  if (form->ShowModal() != mrOk) {
    cancelled = true;
    return false;
  }
  // Disabled boxes keep their state, and it still counts.
  const bool compress = form->CheckBoxCompress->isChecked();
  const bool monochrome = form->CheckBoxColor->isChecked();
  const bool ignoreHalftone = form->CheckBoxHalftone->isChecked();
  const bool combine = form->CheckBoxCombine->isChecked();
  // The first entry selects the 32-bit flattening, any other the 8-bit one. The choice matters
  // only when the layers are combined.
  const bool colour = form->ComboBoxBpp->currentIndex() == 0;

  const TSaveWriters& w = SaveWriters();
  const TProgressCallback fn = GetProgressCallback();
  CProgressScope progress(false);
  NRECT box;
  FitAspectRect(112, 112, doc.GetWidth(), doc.GetHeight(), box);
  CImage32 thumbnail;
  if (box.width > 0 && box.height > 0 && thumbnail.Resize(box.width, box.height))
    RenderDocumentImage(doc, thumbnail);
  // The writer gets null instead of an empty picture when no thumbnail could be made.
  const CImage32* thumb = thumbnail.Width() > 0 ? &thumbnail : nullptr;
  TSaveOptions options;
  options.Init();
  options.compress = compress ? 1 : 0;
  // With the layers kept, monochrome and plainGray go to the PSD writer. In the combined case they
  // go into the compose options instead, since the flattening has already applied them, and the
  // writer's options carry only compress.
  if (!combine) {
    options.monochrome = monochrome ? 1 : 0;
    options.plainGray = ignoreHalftone ? 1 : 0;
    return w.WritePsdDocument(path, doc, options, thumb, EncodeJpegQuality90, fn);
  }
  TComposeOptions compose;
  InitComposeOptions(compose);
  compose.background = 0;
  compose.monochrome = monochrome ? 1 : 0;
  compose.plainGray = ignoreHalftone ? 1 : 0;
  CMangaEngine flat(FormAlign ? &FormAlign->GetAlign() : nullptr, frame_->GetSystem());
  if (colour) {
    CImageTile32 image;
    image.Resize(doc.GetWidth(), doc.GetHeight());
    // A flattening that returns 0 ends the save with cancelled unset, so Save As reports it as a
    // failure.
    if (doc.FlattenToTile32(image, compose, 0, doc.GetHeight(), fn) == 0 ||
        !flat.CreateFromImage32(image))
      return false;
  } else {
    CImageTile8 image;
    image.Resize(doc.GetWidth(), doc.GetHeight());
    if (doc.FlattenToTile8(image, compose, 0, doc.GetHeight(), fn) == 0 ||
        !flat.CreateFromImage8(image))
      return false;
  }
  // flat was built from the image alone, so the resolution has to be carried over from the source
  // document.
  flat.SetDpi(doc.GetDpi());
  return w.WritePsdDocument(path, flat, options, thumb, EncodeJpegQuality90, fn);
}

bool TMDIChild::SaveComposite(const std::string& path, const std::string& extension,
                              bool& cancelled) {
  CMangaEngine& doc = *engine_;
  const int32_t n = doc.GetLayerCount();
  const CMangaLayer* layer = doc.GetCurrentLayer();
  const bool jpeg = extension == ".jpg" || extension == ".jpeg";
  const bool tga = extension == ".tga";
  // alphaAllowed says whether transparency can be offered at all, alpha whether it is chosen. A
  // ".png" starts with both true, a ".bmp" with both false.
  bool alphaAllowed = extension == ".png" || tga;
  bool alpha = alphaAllowed;
  int32_t quality = jpeg ? frame_->Settings().jpegQuality : 0;
  // A single opaque 32-bit layer has nothing to keep transparent, so the offer is withdrawn.
  // Another layer type only starts with alpha off and may still have it. With more layers the user
  // must first accept message 8.
  if (n == 1) {
    if (layer->GetType() == kLayer32 && !CImageTile32HasTransparency(layer->GetTile32()))
      alphaAllowed = alpha = false;
    else if (layer->GetType() != kLayer32)
      alpha = false;
  } else if (ShowMessageBox(this, GetMessageText(8), kMessageIconInformation,
                            kMessageButtonsOkCancel) != kMessageAnswerOk) {
    cancelled = true;
    return false;
  }
  const TSaveWriters& w = SaveWriters();
  const TProgressCallback fn = GetProgressCallback();
  // PNG, BMP and TIFF are written from a tile image, JPEG and TARGA from a CImage32, hence the two
  // export calls.
  if (!jpeg && !tga) {
    CImageTile32 image;
    // A refused export is treated as the user's cancel, so no failure message follows.
    if (!ExportFlattenToTile32(this, image, alphaAllowed, alpha, quality)) {
      cancelled = true;
      return false;
    }
    CProgressScope progress(false);
    if (extension == ".bmp") return w.WriteBmpTile32(image, path, doc.GetDpi(), fn);
    if (extension == ".tif" || extension == ".tiff")
      return w.WriteTiffTile32(image, path, doc.GetDpi(), fn);
    if (extension == ".png")
      return alpha ? w.WritePngTile32Rgba(image, path, fn) : w.WritePngTile32Rgb(image, path, fn);
    // Save As does not check the extension, so a name typed as "page.gif" ends here and is
    // reported as a failed save.
    return false;
  }
  CImage32 image;
  if (!ExportFlattenToImage32(this, image, alphaAllowed, alpha, quality)) {
    cancelled = true;
    return false;
  }
  CWaitCursorScope wait;
  if (jpeg) {
    image.BitOpAll(4, 0xFFFFFFFFu);
    if (!w.SaveJpegFile(&image, path, quality)) return false;
    // The quality becomes the next default only after the file was written; a failed save keeps
    // the earlier one.
    frame_->Settings().jpegQuality = quality;
    return true;
  }
  if (!alpha) image.BitOpAll(4, 0xFFFFFFFFu);
  return w.SaveTgaFile(&image, path);
}

// The common core of both save commands. It returns true only when the file was written. With
// false, cancelled tells the caller that the user backed out or has already seen a message, so
// that no second one is shown.
bool TMDIChild::SaveFile(const std::string& path, const std::string& extension, bool& cancelled) {
  cancelled = false;
  if (!engine_ || engine_->GetCurrentLayer() == nullptr) return false;
  CMangaEngine& doc = *engine_;
  if (!IsFolderWritable(path)) {
    ShowMessageBox(this, "Access Failed\n\n" + Utf8ToSjis(FolderOfPath(path)), kMessageIconWarning,
                   kMessageButtonsOk);
    cancelled = true;
    return false;
  }
  const std::string oldName = doc.GetName();
  // The old lock goes before the write. From here on each way out must set a lock again: the old
  // name after a failure, the new path after a success.
  if (frame_->Settings().fileLock) ReleaseDocumentLock(&frame_->Settings(), oldName);

  bool written = false;
  try {
    const TSaveWriters& w = SaveWriters();
    const TProgressCallback fn = GetProgressCallback();
    bool tried = false;
    // A vector layer has no stored pixels to pass on and must be rendered, so it takes the
    // composite road even when it is alone.
    if (doc.GetLayerCount() == 1 && doc.GetCurrentLayer()->GetType() != kLayerVector) {
      written = SaveLayerPixels(path, extension, tried);
    }
    if (tried) {
      // The shortcut wrote, or failed: no other format step runs.
    } else if (extension == ".kvx" || extension == ".kvp") {
      CProgressScope progress(false);
      // Has to come before the writer replaces the file at this path. The result is not looked at,
      // so a failed backup does not stop the save.
      w.MakeBackupCopy(this, path, extension);
      written = extension == ".kvx" ? w.WriteLayeredDocument(doc, path, fn)
                                    : w.WritePackedDocument(doc, path, fn);
      // Side files follow only a written document, and their own failure does not turn the save
      // into a failed one.
      if (written) {
        w.WriteThumbnailSideFile(this, path);
        w.WriteTextSideFile(this, path);
      }
    } else if (extension == ".psd") {
      written = SaveAsPsd(path, cancelled);
    } else {
      written = SaveComposite(path, extension, cancelled);
    }
  } catch (...) {
    // A writer or the compositing gave up (memory): a failed save.
    written = false;
  }

  if (!written) {
    // The document is still open under its old name: it keeps its lock.
    if (frame_->Settings().fileLock) CreateDocumentLock(&frame_->Settings(), oldName);
    return false;
  }
  // The name, the undo save level and the modified flag change only after a successful write, so a
  // failed save leaves the document marked as it was. This holds for ".jpg" and ".png" too: the
  // document takes that path as its name.
  doc.SetName(path);
  undo_.ResetSaveLevel();
  doc.ClearModified();
  if (frame_->Settings().fileLock) CreateDocumentLock(&frame_->Settings(), path);
  frame_->Settings().recentFiles.Add(path);
  frame_->Settings().recentFolders.Add(FolderOfPath(path));
  UpdateStatus();
  RefreshLayout();
  frame_->ActivateFrame();
  return true;
}

bool TMDIChild::SaveAs() {
  if (!engine_) return false;
  const std::string name = engine_->GetName();
  // An unnamed document has no folder of its own. The empty text makes ShowSaveAsDialog start in
  // the folder of the last Save As.
  return ShowSaveAsDialog(name == "Untitled" ? std::string() : FolderOfPath(name));
}

bool TMDIChild::ShowSaveAsDialog(const std::string& folder) {
  if (!engine_) return false;
  const std::string name = engine_->GetName();
  TSaveAsRequest request;
  request.owner = this;
  request.filters = ToDialogFilters(SaveAsFilter());
  request.defaultSuffix = "kvp";
  const std::string title = GetFileName(name);
  const std::string extension = GetFileExtension(title);
  // Cuts the extension off by its length, so a title without one stays whole.
  request.fileName = title.substr(0, title.size() - extension.size());
  // An untitled document keeps index 1, the first filter entry.
  if (name != "Untitled") request.filterIndex = SaveAsFilterIndex(LowerExtension(name));
  request.initialDir = folder.empty() ? FolderOfPath(frame_->Settings().lastSaveFile) : folder;
  if (!RunSaveAsDialog(request)) return false;

  // For example, "page" becomes "page.kvp" below, and the extension then picks the writer.
  std::string path = request.chosen;
  // A name typed without an extension takes the default one, as the
  // dialog itself adds it.
  if (GetFileExtension(path).empty()) path += "." + request.defaultSuffix;
  bool cancelled = false;
  if (SaveFile(path, LowerExtension(path), cancelled)) {
    // Stored only after a successful save, so an abandoned one does not move the next start
    // folder.
    frame_->Settings().lastSaveFile = path;
    return true;
  }
  if (!cancelled) ShowMessageBox(this, GetMessageText(12), kMessageIconWarning, kMessageButtonsOk);
  return false;
}

}  // namespace gesk
