// The main window's commands on the whole active document (resolution,
// canvas size, trimming, combining, draft deletion, turns), on the current
// layer (turns, pattern fills) and on the selection, and the document
// window's export helpers.

#include "app/MainEvent.h"

#include <QLineEdit>
#include <QString>

#include <cstdio>
#include <new>
#include <string>

#include "app/ProgressWin.h"
#include "app/childwin.h"
#include "app/main.h"
#include "base/FontList.h"
#include "base/MessageText.h"
#include "base/ProgressWindow.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "document/Rasterize.h"
#include "document/ToolState.h"
#include "document/UndoSteps.h"
#include "filters/CloudSand.h"
#include "image/ClipboardImage.h"
#include "image/RectHelpers.h"
#include "image/TileOffsetCopy.h"
#include "input/WaitCursor.h"
#include "ops/EditOps.h"
#include "platform/MessageBoxHost.h"
#include "ui/dialogs/DitherWin.h"
#include "ui/dialogs/ExportWin.h"
#include "ui/dialogs/GridSetWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/RasterizeOptionWin.h"
#include "ui/dialogs/ResampleWin.h"
#include "ui/dialogs/ResizeWin.h"
#include "ui/dialogs/RotWin.h"
#include "ui/dialogs/SelectBorderWin.h"
#include "ui/dialogs/SelectExtendWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/ObjectWin.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// The message table's text is SJIS, so it goes through UTF-8 before Qt decodes it. The dialog
// titles here use this; ShowMessageBox is given the SJIS string as it is.
QString SjisQ(const std::string& sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

// The selection outline stays off while the canvas is reshaped.
class CAntsOff {
 public:
  // The outline goes off for the lifetime of the object and comes back in the destructor, also
  // when an exception leaves the scope. The destructor switches it on outright instead of
  // restoring an earlier state, so two of these scopes must not be nested.
  explicit CAntsOff(CMangaSystem& system) : system_(system) { system_.SetAntsEnabled(false); }
  ~CAntsOff() { system_.SetAntsEnabled(true); }
  CAntsOff(const CAntsOff&) = delete;
  CAntsOff& operator=(const CAntsOff&) = delete;

 private:
  CMangaSystem& system_;
};

// The active document window with its document, or null.
TMDIChild* ActiveDocument(const TMainForm& form) {
  // Both the window and its document are tested here, so callers need only one null check before
  // they use GetEngine().
  TMDIChild* child = form.GetActiveChild();
  return child != nullptr && child->GetEngine() != nullptr ? child : nullptr;
}

void ReportNoMemory(QWidget* owner, int64_t width, int64_t height, int64_t bytesPerPixel) {
  // The sizes come in as 64-bit values so that the product cannot overflow 32 bits. The division
  // drops the fraction: 6000 x 8000 at 4 bytes is 192,000,000 bytes and is reported as 183 MB.
  const int64_t mb = width * height * bytesPerPixel / (1024 * 1024);
  ShowMessageBox(owner,
                 Utf8ToSjis("ラスタライズ用のメモリが足りません\n\n") + std::to_string(mb) + " MB",
                 kMessageIconWarning, kMessageButtonsOk);
}

// The enlargement question; true to go on.
bool ConfirmEnlargement(QWidget* owner, int32_t width, int32_t height) {
  const std::string text = GetMessageText(102) + "\n\n" + std::to_string(width) + " px * " +
                           std::to_string(height) + " px";
  // Only an explicit OK counts as consent; whatever else the box returns is taken as a refusal.
  return ShowMessageBox(owner, text, kMessageIconInformation, kMessageButtonsOkCancel) ==
         kMessageAnswerOk;
}

// Refreshes after a command changed the document's size or layers.
void ResizePanels(bool navigator, bool layers, bool objects) {
  // A panel that does not exist is skipped, so commands may ask for a refresh without checking
  // which panels are there.
  if (navigator && FormNavi) FormNavi->FormResize();
  if (layers && FormLayer) FormLayer->FormResize();
  if (objects && FormObject) FormObject->FormResize();
}

// Command kinds of RotateImage in menu order, as turn sub-codes.
constexpr int32_t kTurnOfCommand[5] = {kTurnRight, kTurnLeft, kTurnMirror, kTurnUpsideDown,
                                       kTurn180};

}  // namespace

// Shared ending of trimming, combining and draft deletion. It expects the document to be in its
// final shape already, because the view, the window and the panels are all brought up to date from
// it here.
void TMainForm::RefreshAfterReshape(TMDIChild* window, bool centre) {
  if (window == nullptr || window->GetEngine() == nullptr) return;
  window->GetView()->UpdateVectorLayers(true, false, -1);
  // Trimming asks for centring because the canvas itself changes; combining and draft deletion
  // pass false.
  if (centre) window->GetView()->CenterCanvas();
  window->FormResize();
  window->GetEngine()->MarkModified();
  if (FormNavi) FormNavi->FormResize();
  if (FormLayer) {
    FormLayer->RefreshControls();
    FormLayer->FormResize();
  }
  if (FormObject) FormObject->FormResize();
}

// One dialog leads to one of two paths: a new pixel size resamples the whole document, while a new
// dpi alone keeps the pixel size and only redraws what depends on the resolution. The closing
// refresh is shared by both.
void TMainForm::ChangeResolution() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr || FormResample == nullptr) return;
  CMangaEngine* doc = child->GetEngine();
  const int32_t w = doc->GetWidth(), h = doc->GetHeight(), dpi = doc->GetDpi();
  FormResample->Prepare(doc, w, h, dpi, 0, SjisQ(GetMessageText(25)));
  if (FormResample->ShowModal() != mrOk) return;

  bool ok = false;
  // Text that is not a whole number, or a value of zero or less, falls back to 600 dpi instead of
  // cancelling the command.
  int32_t newDpi = FormResample->EditDpi->text().trimmed().toInt(&ok);
  if (!ok || newDpi <= 0) newDpi = 600;
  int32_t newW = FormResample->PixelWidth();
  int32_t newH = FormResample->PixelHeight();
  // Clamping comes before the comparisons below, so that the test for a change and the question to
  // the user both work with the size that will really be used.
  ClampCanvasSize(newW, newH);
  bool resample = newW != w || newH != h;
  // The question depends on the pixel count, not on either side alone: 4000 x 3000 to 6000 x 2000
  // stays at 12,000,000 pixels and is not asked about. A refusal drops only the resampling; a
  // changed dpi is still applied below.
  if (resample && int64_t(newW) * newH > int64_t(w) * h && !ConfirmEnlargement(this, newW, newH))
    resample = false;

  if (resample) {
    {
      CWaitCursorScope wait;
      // The step has to be recorded before SetDpi, or undoing would bring back the old pixels with
      // the new resolution.
      child->GetUndo()->PushDocument(*doc, "Resolution");
      doc->SetDpi(newDpi);
    }
    {
      CProgressScope progress(false);
      doc->ResampleDocument(newW, newH, GetProgressCallback());
    }
    child->GetView()->UpdateVectorLayers(true, false, -1);
    child->GetView()->CenterCanvas();
    child->FormResize();
    ResizePanels(true, true, false);
  } else if (newDpi != doc->GetDpi()) {
    {
      CWaitCursorScope wait;
      // Normally the old and the new dpi are enough for undo, since halftones and text are derived
      // again from the resolution. With missing fonts the step takes the whole document instead.
      // Either step must be pushed while GetDpi() still returns the old value.
      if (HasMissingFonts(*doc))
        child->GetUndo()->PushDocument(*doc, "dpi*");
      else
        child->GetUndo()->PushResolution(doc->GetDpi(), newDpi, "dpi");
      doc->SetDpi(newDpi);
      // Needs the new dpi to be in place, so it follows SetDpi.
      doc->RefreshHalftonesAndText();
    }
    child->FormResize();
  }
  doc->MarkModified();
  if (FormNavi) FormNavi->UpdateButtons();
  if (FormDither) FormDither->ApplyToDocument(doc, false);
  ResizePanels(false, false, true);
}

// Changes the canvas without resampling its contents, placing them by the anchor picked in the
// dialog.
void TMainForm::ChangeCanvasSize() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr || FormResize2 == nullptr) return;
  CMangaEngine* doc = child->GetEngine();
  const int32_t w = doc->GetWidth(), h = doc->GetHeight();
  FormResize2->Prepare(doc, SjisQ(GetMessageText(24)));
  if (FormResize2->ShowModal() != mrOk) return;
  int32_t newW = FormResize2->PixelWidth();
  int32_t newH = FormResize2->PixelHeight();
  ClampCanvasSize(newW, newH);
  // An unchanged size ends here, so OK without an edit leaves no undo step and no modified mark.
  if (newW == w && newH == h) return;
  // Unlike in ChangeResolution, refusing the enlargement ends the command, as there is no second
  // setting left to apply.
  if (int64_t(newW) * newH > int64_t(w) * h && !ConfirmEnlargement(this, newW, newH)) return;
  {
    CWaitCursorScope wait;
    child->GetUndo()->PushDocument(*doc, "Resize");
  }
  {
    CProgressScope progress(false);
    doc->ResizeCanvas(newW, newH, FormResize2->anchor, GetProgressCallback());
  }
  child->GetView()->UpdateVectorLayers(true, false, -1);
  child->GetView()->CenterCanvas();
  child->FormResize();
  doc->MarkModified();
  ResizePanels(true, true, false);
}

void TMainForm::TrimToSelection() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  CMangaEngine* doc = child->GetEngine();
  const CMangaSelect* selection = doc->GetCurrentSelection();
  // A crop the editing operation refuses records nothing: a mask without a
  // value, or another long operation running.
  if (selection == nullptr || GetBusyFlag() != 0) return;
  // A mask can exist without selecting anything; its content rectangle is then empty and there is
  // nothing to crop to.
  const NRECT bounds = selection->GetMask().GetContentRect();
  if (bounds.width < 1 || bounds.height < 1) return;
  {
    CWaitCursorScope wait;
    child->GetUndo()->PushDocument(*doc, "Trimming");
  }
  CProgressScope progress(false);
  CAntsOff ants(system_);
  // The namespace has to be spelled out: inside this member the plain name finds the member
  // function itself, which hides the free function that does the cropping.
  gesk::TrimToSelection(child->GetEvent(), nullptr, GetProgressCallback());
  RefreshAfterReshape(child, true);
}

// Asks for the options and flattens the document, or just its selection, into one of the two
// images. Returns 32 or 8 to tell the caller which image was filled, or -1 when the user
// cancelled, flattening was refused or memory ran out. The dpi is set before the dialog opens, so
// it says nothing about success.
int32_t TMainForm::RasterizeDocument(CImageTile32& out32, CImageTile8& out8, int32_t& dpi) {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr || FormRasterizeOption == nullptr) return -1;
  CMangaEngine* doc = child->GetEngine();
  dpi = doc->GetDpi();
  FormRasterizeOption->ComboBoxBpp->setEnabled(true);
  // Entry 0 of the list is 32 bit and entry 1 is 8 bit; the reading of currentIndex() below relies
  // on the same order. The document's own required depth is preselected.
  FormRasterizeOption->ComboBoxBpp->setCurrentIndex(doc->GetRequiredBitDepth() == 32 ? 0 : 1);
  FormRasterizeOption->CheckBoxHalftone->setEnabled(doc->HasHalftoneLayers());
  FormRasterizeOption->CheckBoxColor->setEnabled(doc->HasColouredInkLayers());
  if (FormRasterizeOption->ShowModal() != mrOk) return -1;

  TComposeOptions options;
  InitComposeOptions(options);
  options.monochrome = FormRasterizeOption->CheckBoxColor->isChecked() ? 1 : 0;
  options.plainGray = FormRasterizeOption->CheckBoxHalftone->isChecked() ? 1 : 0;
  options.background = 0;
  CMangaSelect* selection = doc->GetCurrentSelection();
  // A selection whose mask holds no tiles counts as no selection, so the whole canvas is
  // flattened.
  CImageTile8* mask =
      selection != nullptr && selection->GetMask().HasAnyTile() ? &selection->GetMask() : nullptr;
  const bool deep = FormRasterizeOption->ComboBoxBpp->currentIndex() == 0;
  bool done = false;
  try {
    // The progress scope lives inside the try block, so it has already ended when the handler
    // shows its message.
    CProgressScope progress(false);
    done = deep ? FlattenSelection32(*doc, options, mask, out32, GetProgressCallback())
                : FlattenSelection8(*doc, options, mask, out8, GetProgressCallback());
  } catch (const std::bad_alloc&) {
    // Whatever was built so far is given back before the message box opens, and the caller gets no
    // partial image.
    out32.FreeAllTiles();
    out8.FreeAllTiles();
    // The figure is worked out for the whole canvas, also when only a selection was being
    // flattened.
    ReportNoMemory(this, doc->GetWidth(), doc->GetHeight(), deep ? 4 : 1);
    return -1;
  }
  if (!done) return -1;
  return deep ? 32 : 8;
}

// Flattens first and replaces the document afterwards, so a cancelled dialog or a failed
// flattening leaves both the document and its undo history alone.
void TMainForm::CombineLayers() {
  CImageTile32 flat32;
  CImageTile8 flat8;
  int32_t dpi = 0;
  const int32_t depth = RasterizeDocument(flat32, flat8, dpi);
  // The active window is looked up again because a modal dialog has run since RasterizeDocument
  // fetched its own.
  TMDIChild* child = ActiveDocument(*this);
  if (depth < 0 || child == nullptr) return;
  CMangaEngine* doc = child->GetEngine();
  CWaitCursorScope wait;
  // RunRecordedChange falls back on this step when memory runs out, so nothing may be pushed
  // between the two.
  child->GetUndo()->PushDocument(*doc, "Combine Layers");
  CAntsOff ants(system_);
  const bool built = RunRecordedChange(child, [&] {
    if (depth == 32)
      doc->CreateFromImage32(flat32);
    else
      doc->CreateFromImage8(flat8);
  });
  // Depth divided by 8 gives the bytes per pixel, 4 or 1. The refresh below runs after a failure
  // too, since reverting has also rebuilt the document.
  if (!built) ReportNoMemory(this, doc->GetWidth(), doc->GetHeight(), depth / 8);
  RefreshAfterReshape(child, false);
}

// Runs a change that may run out of memory halfway and takes it back if it does. The caller must
// have pushed the undo step for this change immediately before; otherwise reverting the newest
// step would undo an earlier, unrelated command. Exceptions other than bad_alloc pass through
// without a revert.
bool RunRecordedChange(TMDIChild* child, const std::function<void()>& change) {
  // (Recording the step left the modified mark alone.)
  const bool modifiedBefore = child->GetEngine()->IsModified();
  try {
    change();
    return true;
  } catch (const std::bad_alloc&) {
  }
  // The document is half rebuilt: the step just recorded holds it whole.
  try {
    // Reverting needs memory as well. If that fails too, the exception stops here and the caller
    // still gets false. The earlier modified mark is handed over because a change that was taken
    // back should not count as an edit.
    child->GetUndo()->RevertNewestStep(*child->GetEngine(), child->GetChildView(), modifiedBefore);
  } catch (const std::bad_alloc&) {
  }
  return false;
}

bool TMainForm::CanDeleteDraftLayers() const {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return false;
  const CMangaEngine* doc = child->GetEngine();
  int32_t drafts = 0, others = 0;
  for (int32_t i = 0; i < doc->GetLayerCount(); ++i) {
    // One draft among three layers gives drafts 1 and others 2, so deletion is allowed; a document
    // of drafts only gives others 0 and is refused. Empty slots count as neither.
    if (const CMangaLayer* layer = doc->GetLayer(i)) (layer->IsDraft() ? drafts : others)++;
  }
  return drafts > 0 && others > 0;
}

void TMainForm::DeleteDraftLayers() {
  // Deleting every layer would leave the document without a current layer.
  if (!CanDeleteDraftLayers()) return;
  TMDIChild* child = ActiveDocument(*this);
  CMangaEngine* doc = child->GetEngine();
  {
    CWaitCursorScope wait;
    child->GetUndo()->PushDocument(*doc, "Delete Draft");
  }
  CProgressScope progress(false);
  CAntsOff ants(system_);
  // The search starts again from the bottom after each deletion because the indexes above move
  // down. With drafts at 1 and 3, deleting 1 brings the second draft to 2, where the next pass
  // finds it.
  for (;;) {
    int32_t found = -1;
    for (int32_t i = 0; i < doc->GetLayerCount() && found < 0; ++i)
      if (doc->GetLayer(i)->IsDraft()) found = i;
    if (found < 0) break;
    doc->DeleteLayer(found);
  }
  // Deleting may have removed the current layer, so the last one is made current. The check at the
  // top guarantees that at least one layer remains.
  doc->SetCurrentLayer(doc->GetLayerCount() - 1);
  RefreshAfterReshape(child, false);
}

void TMainForm::RotateImage(int32_t kind) {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr || kind < 0 || kind > 4) return;
  CMangaEngine* doc = child->GetEngine();
  // The range check above protects this lookup. Kind 0 becomes kTurnRight and kind 4 becomes
  // kTurn180; the undo step stores the turn code, not the menu position.
  const int32_t turn = kTurnOfCommand[kind];
  CWaitCursorScope wait;
  {
    CProgressScope progress(false);
    // The turn is done whole or not at all; its step, which holds no
    // pixels, follows it (a step that cannot be had turns the canvas back).
    RunCanvasTurn(CanvasTurnCode(turn), *doc, GetProgressCallback());
    try {
      child->GetUndo()->PushTyped(kUndoCanvasTurn, turn, CanvasTurnLabel(turn));
    } catch (...) {
      RunCanvasTurn(CanvasTurnUndoCode(turn), *doc, nullptr);
      // The canvas is back as it was, and the caller still has to learn that the command failed.
      // The refresh and the modified mark below are skipped.
      throw;
    }
  }
  child->GetView()->UpdateVectorLayers(true, false, -1);
  child->FormResize();
  doc->MarkModified();
  ResizePanels(true, true, true);
}

namespace {

// After a layer of the window turned.
void RefreshAfterLayerTurn(TMDIChild* child) {
  // The same ending serves both layer turns. The canvas keeps its size here, so the view is not
  // centred again.
  child->GetView()->UpdateVectorLayers(true, false, -1);
  child->FormResize();
  child->GetEngine()->MarkModified();
  ResizePanels(true, true, false);
}

}  // namespace

// Turns the current layer alone, and only if it is a raster layer. Three kinds are accepted,
// against five for the whole canvas in RotateImage.
void TMainForm::RotateLayer90(int32_t kind) {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr || kind < 0 || kind > 2) return;
  CMangaEngine* doc = child->GetEngine();
  CMangaLayer* layer = doc->GetCurrentLayer();
  if (layer == nullptr || !layer->IsRaster()) return;
  {
    CProgressScope progress(false);
    // The layer has to be recorded before it is turned, together with its index, so that undo can
    // put the old pixels back in the right place.
    child->GetUndo()->PushLayer(*layer, doc->GetCurrentLayerIndex(), "Layer (Rotate)");
    TurnLayerQuarter(*layer, kind);
    doc->TakeLayerCopy();
  }
  RefreshAfterLayerTurn(child);
}

// Shows a small picture of the layer in the dialog, then turns the real layer by the angle chosen
// there. The preview is a separate image, so cancelling leaves the layer untouched.
void TMainForm::RotateLayerByAngle() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr || FormRot == nullptr) return;
  CMangaEngine* doc = child->GetEngine();
  CMangaLayer* layer = doc->GetCurrentLayer();
  if (layer == nullptr) return;
  NRECT fit;
  // Sizes are raised to at least 1 so that an empty layer still has an aspect ratio. The fitted
  // size is raised as well: a 6000 x 3 layer would come out at a fraction of a pixel high in a 300
  // pixel box.
  FitAspectRect(300, 300, std::max(layer->GetWidth(), 1), std::max(layer->GetHeight(), 1), fit);
  const int32_t pw = std::max(fit.width, 1), ph = std::max(fit.height, 1);
  CImage32 render32(pw, ph);
  CImage8 render8(pw, ph);
  // Both images are handed over, and the layer's type decides below which one is used.
  layer->RenderThumbnail(render32, render8);
  CImage32& preview = FormRot->preview;
  preview.Resize(pw, ph);
  if (layer->GetType() == kLayer1 || layer->GetType() == kLayer8) {
    // Grey layers preview as black ink on white, whatever their colour.
    preview.Fill(0xFFFFFFFFu);
    for (int32_t y = 0; y < ph; ++y)
      for (int32_t x = 0; x < pw; ++x)
        if (const uint8_t ink = render8.GetPixel(x, y)) preview.BlendPixel(x, y, 0xFF000000u, ink);
  } else {
    preview.CopyFrom(render32);
  }
  FormRot->EditDeg->setText("0");
  FormRot->angle = 0.0;
  // An angle of exactly zero is treated like a cancel, so it costs no undo step.
  if (FormRot->ShowModal() != mrOk || FormRot->angle == 0.0) return;
  {
    CProgressScope progress(false);
    child->GetUndo()->PushLayer(*layer, doc->GetCurrentLayerIndex(), "Layer (Rotate)");
    layer->Rotate(FormRot->angle, FormRot->CheckBoxAA->isChecked(), GetProgressCallback());
    doc->TakeLayerCopy();
  }
  RefreshAfterLayerTurn(child);
}

void TMainForm::RasterizeToNewDocument() {
  CImageTile32 flat32;
  CImageTile8 flat8;
  int32_t dpi = 0;
  const int32_t depth = RasterizeDocument(flat32, flat8, dpi);
  if (depth < 0) return;
  // Just the image that was filled is passed on, the other being null, so the new document takes
  // its depth from whichever pointer is set.
  NewDocumentFromTiles(depth == 32 ? &flat32 : nullptr, depth == 8 ? &flat8 : nullptr, nullptr,
                       dpi);
}

void TMainForm::RasterizeToClipboard() {
  CImageTile32 flat32;
  CImageTile8 flat8;
  int32_t dpi = 0;
  const int32_t depth = RasterizeDocument(flat32, flat8, dpi);
  if (depth < 0) return;
  CWaitCursorScope wait;
  if (depth == 32)
    CopyTiledImage32ToClipboard(flat32);
  else
    CopyTiledImage8ToClipboard(flat8);
}

// Loads the current grid into the dialog and, on OK, writes back the spacing of the visible page
// only. The values typed on the other page are ignored.
void TMainForm::EditGridSettings() {
  if (FormGridSet == nullptr) return;
  TGridSettings& grid = system_.GetGridSettings();
  TFormGridSet& form = *FormGridSet;
  form.UpDownZoom->setValue(grid.GetZoom());
  form.EditWidthPixel->setText(QString::number(grid.GetPixelX()));
  form.EditHeightPixel->setText(QString::number(grid.GetPixelY()));
  // Centimetres are shown with two decimals, and OK reads the shown text back: 1.234 appears as
  // 1.23 and is stored as 1.23.
  form.EditWidthCm->setText(QString::number(grid.GetCmX(), 'f', 2));
  form.EditHeightCm->setText(QString::number(grid.GetCmY(), 'f', 2));
  // A unit other than 0 or 1 selects page -1, for which the code below leaves the spacing alone.
  form.SetActivePage(grid.GetUnit() == 0 ? 0 : grid.GetUnit() == 1 ? 1 : -1);
  if (form.ShowModal() == mrOk) {
    bool okX = false, okY = false;
    if (form.ActivePage() == 0) {
      const int32_t x = form.EditWidthPixel->text().trimmed().toInt(&okX);
      const int32_t y = form.EditHeightPixel->text().trimmed().toInt(&okY);
      // Both numbers must parse, or the old spacing stays as a pair. The zoom is still taken over
      // in that case.
      if (okX && okY) grid.SetPixelSpacing(x, y);
    } else if (form.ActivePage() == 1) {
      const double x = form.EditWidthCm->text().trimmed().toDouble(&okX);
      const double y = form.EditHeightCm->text().trimmed().toDouble(&okY);
      if (okX && okY) grid.SetCmSpacing(x, y);
    }
    grid.SetZoom(form.UpDownZoom->value());
  }
  if (TMDIChild* child = ActiveDocument(*this)) child->RedrawView();
}

namespace {

using TAmountOperation = void (*)(CEditHost*, IWindow*, int32_t, TProgressCallback);

// Common body of the three commands that need one pixel amount. They share a single dialog, so its
// title is set on each run from the message number passed as caption.
void RunAmountCommand(TMainForm& form, int caption, TAmountOperation operation) {
  TMDIChild* child = ActiveDocument(form);
  if (child == nullptr || FormSelectExtend == nullptr) return;
  FormSelectExtend->setWindowTitle(SjisQ(GetMessageText(caption)));
  FormSelectExtend->UpdateMmLabel();
  if (FormSelectExtend->ShowModal() != mrOk) return;
  CProgressScope progress(false);
  operation(child->GetEvent(), nullptr, FormSelectExtend->UpDownPixel->value(),
            GetProgressCallback());
  child->FormResize();
}

}  // namespace

void TMainForm::SelectExtendCommand() { RunAmountCommand(*this, 93, SelectExtend); }
void TMainForm::SelectShrinkCommand() { RunAmountCommand(*this, 94, SelectShrink); }
void TMainForm::SelectGaussCommand() { RunAmountCommand(*this, 95, SelectGauss); }

// Works like RunAmountCommand but has its own dialog, because it also needs a position from the
// list, and takes the foreground colour from control_, which therefore has to exist.
void TMainForm::SelectBorderCommand() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr || FormSelectBorder == nullptr || !control_) return;
  FormSelectBorder->setWindowTitle(SjisQ(GetMessageText(96)));
  FormSelectBorder->UpdateMmLabel();
  if (FormSelectBorder->ShowModal() != mrOk) return;
  CProgressScope progress(false);
  FillBorder(child->GetEvent(), nullptr, control_->GetForeColor(),
             FormSelectBorder->ComboBox->currentIndex(), FormSelectBorder->UpDownPixel->value(),
             GetProgressCallback());
  child->FormResize();
}

void TMainForm::SelectToRectCommand() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  CProgressScope progress(false);
  SelectToRect(child->GetEvent(), nullptr);
  child->FormResize();
}

// Works on the layer given by index, which need not be the current one; the flag add is passed on
// as 1 or 0.
void TMainForm::SelectFromLayer(int32_t layerIndex, bool add) {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  CProgressScope progress(false);
  SelectLayerPixels(child->GetEvent(), nullptr, layerIndex, add ? 1 : 0, GetProgressCallback());
  child->FormResize();
}

// DrawPattern throws bad_alloc when the pattern cannot be made, so it is run through RunCommand
// and not called directly.
void TMainForm::PatternFill(int32_t pattern) {
  RunCommand([this, pattern] { DrawPattern(pattern); });
}

void TMainForm::DrawPattern(int32_t pattern) {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr || !control_) return;
  CMangaEngine* doc = child->GetEngine();
  CMangaLayer* layer = doc->GetCurrentLayer();
  if (layer == nullptr) return;
  CMangaSelect* selection = doc->GetCurrentSelection();
  CImageTile8* mask =
      selection != nullptr && selection->GetMask().HasAnyTile() ? &selection->GetMask() : nullptr;
  // Kept in 64 bits so that the area below cannot overflow. With a selection, its bounds replace
  // the layer's size.
  int64_t w = layer->GetWidth(), h = layer->GetHeight();
  if (mask != nullptr) {
    const NRECT bounds = mask->GetContentRect();
    w = bounds.width;
    h = bounds.height;
  }
  // The limit is 4,194,304 pixels and is included: 2048 x 2048 asks, 2048 x 2047 goes ahead
  // without a question.
  if (w * h >= 2048 * 2048) {
    const std::string text = Utf8ToSjis("広範囲に処理しますが、よろしいですか？\n\n") +
                             std::to_string(w) + " * " + std::to_string(h) + " pixel";
    if (ShowMessageBox(this, text, kMessageIconInformation, kMessageButtonsOkCancel) !=
        kMessageAnswerOk)
      return;
  }
  // Starts as true so that a layer that is neither 32 nor 8 bit passes through quietly: nothing is
  // drawn or recorded, and no error is raised.
  bool drawn = true;
  {
    CProgressScope progress(false);
    TFilterArea area;
    area.mask = mask;
    area.maskOffsetX = layer->GetOffsetX();
    area.maskOffsetY = layer->GetOffsetY();
    area.progress = GetProgressCallback();
    const char* label = "Filter (Cloud)";
    // Seeding from the clock makes repeated fills come out different.
    SetPatternSeed(int32_t(GetTickMs()));
    SetBusyFlag(1);
    // The region: the whole layer, or the selection's tiles in layer space.
    const auto regionOf = [&](int32_t width, int32_t height) {
      if (mask == nullptr) return NRECT(0, 0, width, height);
      // The mask lies in canvas coordinates and the pattern is drawn in the layer's own, so the
      // offset is subtracted: bounds starting at x 512 on a layer offset by 128 give 384.
      NRECT r = mask->GetTileBounds();
      r.x -= layer->GetOffsetX();
      r.y -= layer->GetOffsetY();
      return r;
    };
    CMangaEvent* ev = child->GetEvent();
    if (layer->GetType() == kLayer32) {
      // The step is recorded before the first pixel changes, and NotifyLayerEdited follows the
      // drawing. The 8 bit branch keeps the same order.
      RecordLayerUndo(ev, nullptr, label);
      CImageTile32& tiles = layer->GetTile32();
      area.rect = regionOf(tiles.Width(), tiles.Height());
      const uint32_t fore = control_->GetForeColor(), back = control_->GetBackColor();
      drawn = pattern == 0 ? CloudPattern32(&area, tiles, fore, back)
                           : SandPattern32(&area, tiles, fore, back);
      NotifyLayerEdited(ev);
    } else if (layer->GetType() == kLayer8) {
      RecordLayerUndo(ev, nullptr, label);
      CImageTile8& tiles = layer->GetTile8();
      area.rect = regionOf(tiles.Width(), tiles.Height());
      // Grey layers take densities instead of colours, cut to the 8 bits of their pixels.
      const auto fore = uint8_t(control_->GetForeDensity());
      const auto back = uint8_t(control_->GetBackDensity());
      drawn = pattern == 0 ? CloudPattern8(&area, tiles, fore, back)
                           : SandPattern8(&area, tiles, fore, back);
      NotifyLayerEdited(ev);
    }
    SetBusyFlag(0);
  }
  // Without room for its octaves the pattern draws nothing: the command is
  // refused like any other that runs out of memory (its step taken back).
  if (!drawn) throw std::bad_alloc();
  child->RedrawView();
}

// Prepares and shows the export dialog. The last two parameters work both ways: they bring in the
// caller's defaults and carry back the user's choice. A jpegQuality of 0 on entry means the target
// is not JPEG and greys out the quality controls.
bool ExportAskOptions(TMDIChild* window, int32_t& width, int32_t& height, bool alphaAllowed,
                      bool& keepAlpha, int32_t& jpegQuality) {
  if (window == nullptr || window->GetEngine() == nullptr || FormExport == nullptr) return false;
  width = window->GetEngine()->GetWidth();
  height = window->GetEngine()->GetHeight();
  ClampCanvasSize(width, height);
  TFormExport& form = *FormExport;
  form.CheckBoxAlpha->setChecked(keepAlpha);
  form.CheckBoxAlpha->setEnabled(alphaAllowed);
  const bool jpeg = jpegQuality != 0;
  form.LabelJpeg->setEnabled(jpeg);
  form.LabelJpegValue->setEnabled(jpeg);
  form.TrackBarJpeg->setEnabled(jpeg);
  form.TrackBarJpeg->setValue(jpegQuality);
  form.UpdateJpegLabel();
  // With neither alpha nor quality to choose there is nothing to ask, so the export goes on
  // without a dialog and both values stay as the caller passed them.
  if (!alphaAllowed && !jpeg) return true;
  if (form.ShowModal() != mrOk) return false;
  keepAlpha = form.CheckBoxAlpha->isChecked();
  jpegQuality = form.TrackBarJpeg->value();
  return true;
}

namespace {

TComposeOptions ExportComposeOptions(bool keepAlpha) {
  TComposeOptions options;
  InitComposeOptions(options);
  // Zero leaves uncovered pixels fully transparent; otherwise the layers are composed on opaque
  // white.
  options.background = keepAlpha ? 0u : 0xFFFFFFFFu;
  return options;
}

}  // namespace

// Asks for the options, sizes the target and flattens into it. A false result covers a cancelled
// dialog, lack of memory and a refused flattening alike; of these only lack of memory shows a
// message here.
bool ExportFlattenToImage32(TMDIChild* window, CImage32& target, bool alphaAllowed, bool& keepAlpha,
                            int32_t& jpegQuality) {
  int32_t width = 0, height = 0;
  if (!ExportAskOptions(window, width, height, alphaAllowed, keepAlpha, jpegQuality)) return false;
  CWaitCursorScope wait;
  bool sized = false;
  try {
    // Resize can fail in two ways, by returning false or by throwing, and both are brought
    // together in one flag so that they end in the same message.
    sized = target.Resize(width, height);
  } catch (const std::bad_alloc&) {
    sized = false;
  }
  if (!sized) {
    ReportNoMemory(window, width, height, 4);
    return false;
  }
  CProgressScope progress(false);
  // Another long operation holding the busy flag refuses the flattening.
  return window->GetEngine()->FlattenToImage32(target, ExportComposeOptions(keepAlpha),
                                               GetProgressCallback()) != 0;
}

bool ExportFlattenToTile32(TMDIChild* window, CImageTile32& target, bool alphaAllowed,
                           bool& keepAlpha, int32_t& jpegQuality) {
  int32_t width = 0, height = 0;
  if (!ExportAskOptions(window, width, height, alphaAllowed, keepAlpha, jpegQuality)) return false;
  CMangaEngine* doc = window->GetEngine();
  try {
    CProgressScope progress(false);
    // Memory can run out here or later while tiles are being filled, so the try block covers both.
    // The handler frees the tiles before it reports.
    target.Resize(width, height);
    return doc->FlattenToTile32(target, ExportComposeOptions(keepAlpha), 0, doc->GetHeight(),
                                GetProgressCallback()) != 0;
  } catch (const std::bad_alloc&) {
    target.FreeAllTiles();
    ReportNoMemory(window, width, height, 4);
    return false;
  }
}

namespace {

// Copies the current layer, without composing, into a target of the canvas size. The pixel depth
// comes from the two functions passed in and is not compared with the layer's type here, so the
// caller must pick the export that fits the layer.
template <class TTile, class Copy>
void ExportLayerTiles(TMDIChild* window, TTile& target, TTile& (*tilesOf)(CMangaLayer&),
                      Copy copy) {
  if (window == nullptr || window->GetEngine() == nullptr) return;
  CMangaEngine* doc = window->GetEngine();
  CMangaLayer* layer = doc->GetCurrentLayer();
  target.Resize(doc->GetWidth(), doc->GetHeight());
  if (layer == nullptr) {
    // Without a current layer the target keeps the canvas size but holds no tiles. Without a
    // document it is not touched at all.
    target.FreeAllTiles();
    return;
  }
  copy(target, layer->GetOffsetX(), layer->GetOffsetY(), tilesOf(*layer));
}

// These wrappers turn the member accessors into plain functions of one common shape, which lets
// the template take them as a pointer and check the tile type against the target's.
CImageTile32& Tiles32(CMangaLayer& layer) { return layer.GetTile32(); }
CImageTile8& Tiles8(CMangaLayer& layer) { return layer.GetTile8(); }
CImageTile1& Tiles1(CMangaLayer& layer) { return layer.GetTile1(); }

}  // namespace

// The three exports differ only in tile type; the accessor and the copy function must be of the
// same depth.
void ExportCurrentLayerTiles32(TMDIChild* window, CImageTile32& target) {
  ExportLayerTiles(window, target, Tiles32, CopyTilesAtTileOffset32);
}

void ExportCurrentLayerTiles8(TMDIChild* window, CImageTile8& target) {
  ExportLayerTiles(window, target, Tiles8, CopyTilesAtTileOffset8);
}

void ExportCurrentLayerTiles1(TMDIChild* window, CImageTile1& target) {
  ExportLayerTiles(window, target, Tiles1, CopyTilesAtTileOffset1);
}

}  // namespace gesk
