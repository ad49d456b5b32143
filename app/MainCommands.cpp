// The main window's edit, view and window commands that do more than call one
// operation, and the saved snap guides of the Snap menu.

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <new>

#include "app/ProgressWin.h"
#include "app/childwin.h"
#include "app/main.h"
#include "base/ClipboardExchange.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/CommandGuard.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/SnapData.h"
#include "filters/FilterArea.h"
#include "filters/MonoFilters.h"
#include "image/ClipboardImage.h"
#include "input/Tablet.h"
#include "input/WaitCursor.h"
#include "ops/EditOps.h"
#include "platform/MessageBoxHost.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/ScanSourceWin.h"
#include "ui/dialogs/SelectModeWin.h"
#include "ui/dialogs/SnapNameWin.h"
#include "ui/dialogs/TabWin.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/BrushControlWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/ColorWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/ObjectClipboard.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/ToolbarWin.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// The active document window with a document, or null.
TMDIChild* ActiveDocument(const TMainForm& form) {
  // A window can exist before it owns an engine, so both are tested here. Handlers that start from
  // this helper need just one null check before they use GetEngine().
  TMDIChild* child = form.GetActiveChild();
  return child != nullptr && child->GetEngine() != nullptr ? child : nullptr;
}

IWindow* WindowOf(TMDIChild* child) { return reinterpret_cast<IWindow*>(child->Handle()); }

// The repeat guard of Fill, Pattern fill and Clear.
bool TooSoon(uint32_t lastCommandTime) { return uint32_t(GetTickMs() - lastCommandTime) < 150; }

// The clipboard is about to hold pixels: no object stays marked as cut.
void ForgetCutObjects(const TMainForm&) {
  ClearClipboard();
  MarkCutObjects();
}

}  // namespace

// Runs the command under RunDocumentCommand, handing it the document with its undo and view, or
// three nulls when there is no document. False means the command was refused, and by then the
// windows have already been refreshed to match the document as it stands.
bool TMainForm::RunCommand(const std::function<void()>& command) {
  TMDIChild* child = GetActiveChild();
  CMangaEngine* doc = child != nullptr ? child->GetEngine() : nullptr;
  if (RunDocumentCommand(doc, doc ? child->GetUndo() : nullptr,
                         doc ? child->GetChildView() : nullptr, command))
    return true;
  RefreshAfterRefusal();
  return false;
}

// Called when memory may already be short, so a further allocation failure during the redraw is
// swallowed here and does not escape to the event loop. The gesture is abandoned before the panels
// are refreshed, so they are not drawn from a half-finished one.
void TMainForm::RefreshAfterRefusal() {
  try {
    // The canvas's layout step resizes and redraws the document window
    // (and so the navigator) once, first of the steps.
    if (TMDIChild* child = GetActiveChild(); child != nullptr && child->GetEngine() != nullptr)
      child->AbandonGesture();
    RefreshPanels(RF_LAYER_LAYOUT | RF_OBJECT_LAYOUT | RF_NAVI_LAYOUT | RF_CANVAS_LAYOUT | RF_SNAP |
                  RF_LAYER_SCROLL | RF_VIEW_SCROLL);
  } catch (const std::bad_alloc&) {
    // The windows show what they can until they are next drawn.
  }
}

// Common ending of the menu commands. Key state is reset because a menu or message box can swallow
// the release of a key, which would otherwise still count as held on the canvas.
void TMainForm::RefreshAfterCommand() {
  if (TMDIChild* child = ActiveDocument(*this)) {
    child->GetEvent()->ResetKeys(child->Handle());
    child->RedrawView();
  }
  if (FormNavi) FormNavi->UpdateButtons();
}

void TMainForm::FillSelection() {
  TMDIChild* child = ActiveDocument(*this);
  // The guard ignores a repeat within 150 ms of the last command. Its difference is taken in
  // unsigned 32 bits, so it survives the tick counter wrapping: a stamp of 0xFFFFFFF0 and a
  // present tick of 0x10 give 32 ms, still too soon.
  if (child == nullptr || TooSoon(lastCommandTime)) return;
  {
    CWaitCursorScope wait;
    // Without a control object the fill falls back to opaque black.
    const uint32_t color = control_ ? control_->GetForeColor() : 0xFF000000u;
    RefreshPanels(FillSelected(child->GetEvent(), WindowOf(child), color));
  }
  // The stamp is taken after the work, not before it. A fill that runs for two seconds therefore
  // still blocks a repeat that was queued while it ran.
  lastCommandTime = GetTickMs();
}

// Shares lastCommandTime with Fill and Clear, so any one of the three holds off the other two for
// 150 ms.
void TMainForm::FillPattern() {
  if (ActiveDocument(*this) == nullptr || TooSoon(lastCommandTime)) return;
  if (FormBrush) FormBrush->PastePattern();
  lastCommandTime = GetTickMs();
}

void TMainForm::ClearSelection() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr || TooSoon(lastCommandTime)) return;
  {
    CWaitCursorScope wait;
    const CMangaLayer* layer = child->GetEngine()->GetCurrentLayer();
    // On a vector layer clearing means deleting objects, which the object panel does itself; other
    // layer types have their pixels cleared and return the panels to refresh.
    if (layer != nullptr && layer->GetType() == kLayerVector) {
      if (FormObject) FormObject->ObjectDeleteItemClick();
    } else {
      RefreshPanels(ClearSelected(child->GetEvent(), WindowOf(child)));
    }
  }
  lastCommandTime = GetTickMs();
}

void TMainForm::EditPasteItemClick() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  const CMangaLayer* layer = child->GetEngine()->GetCurrentLayer();
  const bool vector = layer != nullptr && layer->GetType() == kLayerVector;
  // Pixels win over objects: a bitmap on the clipboard is pasted as pixels even when the current
  // layer is a vector one. Objects are pasted just when the layer is a vector layer and no bitmap
  // is there.
  if (ClipboardHasDib() || !vector)
    RefreshPanels(PasteFromClipboard(child->GetEvent(), WindowOf(child)) | 0x200 | 0x20);
  else
    PasteObjects();
  RefreshAfterCommand();
  if (FormLayer) FormLayer->RefreshControls();
}

void TMainForm::EditCopyItemClick() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  const CMangaLayer* layer = child->GetEngine()->GetCurrentLayer();
  // The layer type decides what is copied: objects from a vector layer, pixels from other layers.
  // The object clipboard is emptied on the pixel path alone, before the new pixels go out.
  if (layer != nullptr && layer->GetType() == kLayerVector) {
    CopyObjects();
  } else {
    ForgetCutObjects(*this);
    CopyToClipboard(child->GetEvent(), WindowOf(child));
  }
  RefreshAfterCommand();
}

void TMainForm::EditCutItemClick() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  const CMangaLayer* layer = child->GetEngine()->GetCurrentLayer();
  // The lock is tested here as well as in the menu state, because EditItemEnable leaves Cut
  // enabled on a locked vector layer that has objects. Cutting would change the layer, so the user
  // gets a warning and nothing is copied either.
  if (layer != nullptr && layer->IsLocked()) {
    ShowMessageBox(this, GetMessageText(140), kMessageIconWarning, kMessageButtonsOk);
    return;
  }
  if (layer != nullptr && layer->GetType() == kLayerVector)
    CutObjects();
  else
    RefreshPanels(CutToClipboard(child->GetEvent(), WindowOf(child)));
  RefreshAfterCommand();
}

void TMainForm::EditCopyCombinedItemClick() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  // The merged copy is pixels whatever the current layer's type, so the object clipboard is
  // dropped without looking at the layer.
  ForgetCutObjects(*this);
  CopyMergedToClipboard(child->GetEvent());
  RefreshAfterCommand();
}

void TMainForm::FileNewClipItemClick() {
  // Three empty images are offered to the reader, and depth tells which one it filled: 32, 8 or 1.
  // The other two stay unused, and NewDocumentFromImage is given just the filled one.
  CImage32 image32;
  CImage8 image8;
  CImage1 image1;
  int depth = 0;
  // The clipboard's bitmap goes through the checked reader: one it refuses
  // makes no document.
  if (!PasteDibFromClipboard(&image32, &image8, &image1, depth) ||
      (depth != 32 && depth != 8 && depth != 1)) {
    ShowMessageBox(this, GetMessageText(2), kMessageIconWarning, kMessageButtonsOk);
    RefreshAfterCommand();
    return;
  }
  // The resolution comes from the settings, not from the clipboard's bitmap.
  const int32_t dpi = system_.GetCopyDpi();
  TMDIChild* child = nullptr;
  if (depth == 32) {
    // The question is asked just for 32-bit pixels that another program put on the clipboard; the
    // program's own image skips it through the short circuit. An answer other than Yes, closing
    // the box included, applies the mask, which covers the top eight bits of each pixel.
    if (!ClipboardHasOwnImage() && ShowMessageBox(this, GetMessageText(5), kMessageIconInformation,
                                                  kMessageButtonsYesNo) != kMessageAnswerYes)
      image32.BitOpAll(1, 0xFF000000u);
    child = NewDocumentFromImage(&image32, nullptr, nullptr, dpi);
  } else if (depth == 8) {
    child = NewDocumentFromImage(nullptr, &image8, nullptr, dpi);
  } else {
    child = NewDocumentFromImage(nullptr, nullptr, &image1, dpi);
  }
  // A null child means the engine could not be built from the image; no window was opened then, so
  // there is nothing to name or refresh.
  if (child != nullptr) {
    if (CMangaLayer* layer = child->GetEngine()->GetCurrentLayer())
      layer->SetName(GetMessageText(1));
    RefreshPanels(RF_LAYER_LAYOUT | RF_OBJECT_LAYOUT | RF_NAVI_LAYOUT);
  }
  RefreshAfterCommand();
}

bool ImportFromScanner(CImage32& image32, CImage8& image8, CImage1& image1, int& depth, int& dpi) {
  CDialogScanChooser chooser;
  // The progress window comes up with the first rows read, after the
  // device's dialogs.
  static bool reading = false;
  // The flag is static so that the lambda can reach it without a capture. It therefore outlives
  // the call and must be cleared each time: left true by an earlier scan, it would keep
  // BeginProgress from being called for the next one.
  reading = false;
  const TProgressCallback progress = [](TProgressInfo info) -> int32_t {
    if (!reading) BeginProgress(true);
    reading = true;
    const TProgressCallback window = GetProgressCallback();
    return window != nullptr ? window(info) : 1;
  };
  const bool scanned = AcquireFromScanner(chooser, image32, image8, image1, depth, dpi, progress);
  // EndProgress is paired with BeginProgress through the flag: a scan cancelled in the device's
  // dialogs, before any rows arrive, never opened the window and must not close it.
  if (reading) EndProgress();
  return scanned;
}

void TMainForm::FileTwainItemClick() {
  CImage32 image32;
  CImage8 image8;
  CImage1 image1;
  int depth = 0, dpi = 0;
  const bool scanned = ImportFromScanner(image32, image8, image1, depth, dpi);
  if (scanned) {
    // The depth picks the one image that is passed on. A depth other than 32, 8 or 1 gives a null
    // child, and the command ends without a new document.
    TMDIChild* child = depth == 32  ? NewDocumentFromImage(&image32, nullptr, nullptr, dpi)
                       : depth == 8 ? NewDocumentFromImage(nullptr, &image8, nullptr, dpi)
                       : depth == 1 ? NewDocumentFromImage(nullptr, nullptr, &image1, dpi)
                                    : nullptr;
    if (child != nullptr) {
      if (CMangaLayer* layer = child->GetEngine()->GetCurrentLayer())
        layer->SetName(GetMessageText(0));
      RefreshPanels(RF_LAYER_LAYOUT | RF_OBJECT_LAYOUT | RF_NAVI_LAYOUT);
    }
  }
  RefreshAfterCommand();
}

void TMainForm::FilterMonochrome(int mode) {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  TLayerFilter filter;
  filter.label = mode == 0 ? "Filter (Mono/Y)" : "Filter (Mono/RGB)";
  // The mode is captured by value, so the stored function does not depend on this call's
  // parameter. Mode 0 takes the luma filter, and every other value the plain average, in step with
  // the label above.
  filter.run32 = [mode](const TFilterArea& area, CImageTile32& tiles) {
    if (mode == 0)
      FilterMonoLuma32(&area, tiles);
    else
      FilterMonoAverage32(&area, tiles);
  };
  const EFilterApply applied = ApplyLayerFilter(child->GetEvent(), WindowOf(child), filter);
  child->FormResize();
  // Refused whole for want of memory: the program's warning, as for every
  // other filter.
  if (applied == EFilterApply::kNoMemory) {
    const CMangaEngine* document = child->GetEngine();
    // The size is widened to 64 bits before multiplying. A page of 30000 by 30000 pixels at 4
    // bytes each needs 3,600,000,000 bytes, which is beyond a signed 32-bit integer.
    ShowNotEnoughMemory(document ? int64_t(document->GetWidth()) * document->GetHeight() * 4 : 0);
  }
}

// Puts the view in transform mode first, then sets up the window's transform controls, and lays
// the window out last so that the panel just shown is taken into account. FinishTransform is the
// counterpart that ends the mode.
void TMainForm::StartTransform() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  CWaitCursorScope wait;
  child->GetView()->BeginTransform();
  if (child->PanelTransform) child->PanelTransform->show();
  const CMangaLayer* layer = child->GetEngine()->GetCurrentLayer();
  // The filter choice is offered on 32-bit and 8-bit layers alone; with another layer type, or no
  // layer, the box is disabled.
  if (child->CheckBoxFilter)
    child->CheckBoxFilter->setEnabled(
        layer != nullptr && (layer->GetType() == kLayer32 || layer->GetType() == kLayer8));
  // Nothing has been moved yet, so there is nothing to confirm.
  if (child->BitBtnOk) child->BitBtnOk->setEnabled(false);
  child->FormResize();
}

// Tells the caller whether it may go on. True covers no document, no transform running, and a
// transform that was applied or cancelled. False means the user chose to stay, and the transform
// is still running, so the caller has to stop.
bool TMainForm::FinishTransform() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr || !child->GetView()->IsTransforming()) return true;
  // A transform that was started but changed nothing is dropped without asking.
  if (!child->GetView()->HasTransform()) {
    child->CancelSelectionTransform();
    return true;
  }
  switch (ShowMessageBox(this, GetMessageText(164), kMessageIconInformation,
                         kMessageButtonsYesNoCancel)) {
    case kMessageAnswerYes:
      child->ApplySelectionTransform();
      return true;
    case kMessageAnswerNo:
      child->CancelSelectionTransform();
      return true;
    default:
      return false;
  }
}

void TMainForm::SetZoom(double factor) {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  child->SetZoomValue(factor);
  RefreshAfterCommand();
}

// Code 0 toggles the mirror, 1 sets the rotation to zero degrees and 2 resets the rotation.
// Another code changes nothing in the view but still redraws the navigator and the status.
void TMainForm::ResetViewOrientation(int code) {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  {
    CWaitCursorScope wait;
    CMangaView* view = child->GetView();
    if (code == 0)
      view->ToggleMirror(child->Handle());
    else if (code == 1)
      view->SetRotation(child->Handle(), 0.0, true);
    else if (code == 2)
      view->ResetRotation(child->Handle());
    if (FormNavi) FormNavi->Redraw();
    child->UpdateStatus();
  }
  RefreshAfterCommand();
}

void TMainForm::SelectSettingItemClick() {
  if (FormSelectMode != nullptr) {
    // Slot 0 of both arrays is the selection colour and slot 1 the quick mask. The dialog is
    // filled from the settings each time it opens, so values left by a cancelled visit do not come
    // back.
    FormSelectMode->sliderValue[0] = system_.GetSelectColorAlpha();
    FormSelectMode->colors[0] = system_.GetSelectColorValue();
    FormSelectMode->sliderValue[1] = system_.GetQuickMaskAlpha();
    FormSelectMode->colors[1] = system_.GetQuickMaskColor();
    if (FormSelectMode->ShowModal() == mrOk) {
      system_.SetSelectColorValue(FormSelectMode->colors[0]);
      system_.SetQuickMaskColor(FormSelectMode->colors[1]);
      // The slider value is cut to a whole number and held between 16 and 240, so neither overlay
      // can become invisible or fully opaque: 5 becomes 16, 100.7 becomes 100 and 250 becomes 240.
      const auto opacity = [](double knob) { return uint8_t(std::clamp(int(knob), 16, 240)); };
      system_.SetSelectColorAlpha(opacity(FormSelectMode->sliderValue[0]));
      system_.SetQuickMaskAlpha(opacity(FormSelectMode->sliderValue[1]));
      if (TMDIChild* child = ActiveDocument(*this)) child->FormResize();
    }
  }
  RefreshAfterCommand();
}

void TMainForm::FileTabletInitItemClick() {
  // ReopenTablet stands last because it has an effect: it runs just for a tablet that is
  // available. It refuses during a stroke, and the status line then keeps its text.
  if (!tablet_ || !tablet_->IsAvailable() || !ReopenTablet()) return;
  SetStatusText(0, GetMessageText(27) + " (#" + std::to_string(tablet_->GetContext()) + ")");
}

void TMainForm::WindowInitItemClick() {
  if (ShowMessageBox(this, GetMessageText(15), kMessageIconInformation, kMessageButtonsOkCancel) !=
      kMessageAnswerOk)
    return;
  // Each panel goes to its default place, shown; the navigator first, the
  // others placed after it.
  const auto place = [](TPanelForm* panel) {
    if (panel == nullptr) return;
    // ToggleHiddenPanels restores a panel from this flag, so showing the widget alone would not
    // last: the next Tab round trip would hide it again.
    panel->shown = true;
    panel->show();
  };
  if (FormNavi) FormNavi->SetDefaultPlacement();
  if (FormAlign) FormAlign->SetDefaultPlacement();
  place(FormControl);
  place(FormLayer);
  if (FormObject) FormObject->SetDefaultPlacement();
  if (FormBrush) FormBrush->SetDefaultPlacement();
  place(FormBrushControl);
  if (FormColor) FormColor->SetDefaultPlacement();
  if (FormPalette) FormPalette->SetDefaultPlacement();
  place(FormToolbar);
  ResetChildGeometry();
  RefreshAfterCommand();
}

void TMainForm::WindowCanvasFixItemClick() {
  TMDIChild* child = GetActiveChild();
  // Only a normal window's frame is worth remembering. A maximised or minimised one would store a
  // size the user never chose for the window.
  if (child == nullptr || child->isMinimized() || child->isMaximized()) return;
  const QRect frame = child->geometry();
  childLeft = frame.left();
  childTop = frame.top();
  childWidth = frame.width();
  childHeight = frame.height();
}

void TMainForm::WindowTabSettingItemClick() {
  // The dialog works on a copy, so the flags in use change just when it is accepted.
  std::array<bool, 10> flags = tabHide;
  if (ShowTabHideDialog(flags)) tabHide = flags;
}

void TMainForm::ActivateChild(int index) {
  // The index counts windows in creation order, the default of subWindowList, so it does not shift
  // when another window is activated. An index past the end is ignored.
  const QList<QMdiSubWindow*> windows = MdiArea->subWindowList();
  if (index < 0 || index >= windows.size()) return;
  QMdiSubWindow* window = windows[index];
  if (window->isMinimized()) window->showNormal();
  MdiArea->setActiveSubWindow(window);
  window->setFocus();
  RefreshAfterCommand();
}

// Screen y grows downwards, so the larger value is the lower place. With the client area's top at
// 100 and a menu bar 22 high the limit is 130: a panel at 90 moves to 130, and one at 400 stays.
int TMainForm::ClampPanelTop(int top) const {
  // The client area starts below the caption and the menu bar.
  return std::max(top, geometry().top() + menuBar()->height() + 8);
}

void TMainForm::HelpFolderItemClick() {
  CWaitCursorScope wait;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(settingsFolder)));
}

// Saved snap guides.

void TMainForm::SnapItemClick() {
  // Prepares the Snap menu from the present state: whether the current guide can be added, and
  // which of the ten saved entries are shown with what captions.
  TMDIChild* child = ActiveDocument(*this);
  const CMangaAlign* align = FormAlign ? &FormAlign->GetAlign() : nullptr;
  const int mode = align ? align->GetSnapMode() : CMangaAlign::kSnapNone;
  // A guide can be saved when a document is there to hold it, the guide is not being edited, and
  // its mode is one of the four listed kinds. Without the align panel the mode counts as none.
  Item("SnapAddItem")
      ->setEnabled(align != nullptr && align->editing == 0 && child != nullptr &&
                   (mode == CMangaAlign::kSnapParallel || mode == CMangaAlign::kSnapRadial ||
                    mode == CMangaAlign::kSnapConcentric || mode == CMangaAlign::kSnapCurve));
  const std::vector<CSnapData>* list = child ? &child->GetEngine()->GetSnapList() : nullptr;
  // The menu has ten fixed items, Snap0Item to Snap9Item, matching the limit kept by
  // SnapAddItemClick. Items beyond the end of the list are hidden and keep their old text.
  for (int i = 0; i < 10; ++i) {
    QAction* item = Item("Snap" + std::to_string(i) + "Item");
    const bool visible = list != nullptr && size_t(i) < list->size();
    item->setVisible(visible);
    if (!visible) continue;
    const CSnapData& snap = (*list)[i];
    std::string kind;
    switch (snap.kind) {
      case CSnapData::kParallel:
        kind = GetMessageText(165);
        break;
      case CSnapData::kRadial:
        // The literal is UTF-8, while the caption is put together in Shift-JIS like the message
        // texts and the saved names. It is converted here, because the whole caption goes through
        // SjisToUtf8 once at the end.
        kind = snap.radialKind == 1 ? Utf8ToSjis("消失点") : GetMessageText(168);
        break;
      case CSnapData::kConcentric:
        kind = GetMessageText(169);
        break;
      case CSnapData::kCurve:
        kind = GetMessageText(170);
        break;
      default:
        break;
    }
    // The ampersand makes the digit after it the item's access key. The first nine entries get 1
    // to 9 and the tenth gets 0, so each key is a single digit.
    const std::string caption = std::string("&")
                                    .append(std::to_string(i < 9 ? i + 1 : 0))
                                    .append(" ")
                                    .append(kind)
                                    .append(" : ")
                                    .append(snap.name);
    item->setText(QString::fromStdString(SjisToUtf8(caption)));
  }
}

void TMainForm::SnapAddItemClick() {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr || FormSnapName == nullptr || FormAlign == nullptr) return;
  FormSnapName->EditName->setText(QString::fromUtf8("未設定"));
  if (FormSnapName->ShowModal() != mrOk) return;
  CSnapData snap;
  // The guide is read after the name dialog is accepted, so cancelling leaves the list untouched.
  snap.Store(FormAlign->GetAlign());
  snap.name = Utf8ToSjis(FormSnapName->EditName->text().toStdString());
  std::vector<CSnapData>& list = child->GetEngine()->GetSnapList();
  // The newest guide goes to the front. The list held at most ten before, so dropping the one at
  // index 10 restores the limit, and it is the entry used longest ago, since ApplySnap also moves
  // what it uses to the front.
  list.insert(list.begin(), snap);
  if (list.size() > 10) list.erase(list.begin() + 10);
}

void TMainForm::ApplySnap(int index) {
  TMDIChild* child = ActiveDocument(*this);
  if (child == nullptr) return;
  std::vector<CSnapData>& list = child->GetEngine()->GetSnapList();
  if (index < 0 || size_t(index) >= list.size()) return;
  // This has to be a copy: erasing and inserting below would leave a reference pointing at another
  // element or at freed storage.
  const CSnapData snap = list[index];
  // The chosen guide moves to the front and the others keep their order: choosing index 2 of A, B,
  // C, D gives C, A, B, D. Index 0 is already in place.
  if (index > 0) {
    list.erase(list.begin() + index);
    list.insert(list.begin(), snap);
  }
  if (FormAlign == nullptr) return;
  snap.Restore(FormAlign->GetAlign());
  FormAlign->RefreshPanel();
}

}  // namespace gesk
