// The layer panel's menu and button commands: adding, duplicating,
// rasterizing, deleting, combining and converting layers, the menus'
// enabling and the custom layer presets.
#include <QCursor>

#include "base/MessageText.h"
#include "base/NumberParse.h"
#include "base/ProgressWindow.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/LayerCommands.h"
#include "document/LayerPropertyCommands.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "input/WaitCursor.h"
#include "platform/MessageBoxHost.h"
#include "platform/VirtualKeys.h"
#include "ui/dialogs/ResampleWin.h"
#include "ui/dialogs/SelectExtendWin.h"
#include "ui/panels/CustomLayerWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// Null without a panel host as well as without an active window. It is looked up on each call, so
// a handler that has shown a dialog can ask again for what is active now.
CMangaView* ActiveView() { return PanelHost() ? PanelHost()->ActiveView() : nullptr; }
// The document is reached through the view and the view through the host, so a non-null document
// means that both of those were there too. Several handlers below test only the document and then
// use PanelHost() or the view directly.
CMangaEngine* ActiveDocument() {
  CMangaView* view = ActiveView();
  return view ? view->GetEngine() : nullptr;
}
CMangaUndo* ActiveUndo() { return PanelHost() ? PanelHost()->ActiveUndo() : nullptr; }
bool IsTransforming() {
  CMangaView* view = ActiveView();
  return view != nullptr && view->IsTransforming();
}
// Without a host the request is dropped, so callers can pass flags without testing.
void Refresh(TRefreshFlags flags) {
  if (PanelHost()) PanelHost()->RefreshPanels(flags);
}
void RelayOutNaviAndObjects() {
  PanelLinks().NaviResize();
  PanelLinks().ObjectResize();
}
QString FromSjis(const std::string& sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

// The text must already be Shift-JIS. UTF-8 literals go through Utf8ToSjis first, while
// GetMessageText and layer names are joined to it as they are.
int Ask(QWidget* owner, const std::string& sjis, int buttons) {
  return ShowMessageBox(owner, sjis, kMessageIconInformation, buttons);
}

}  // namespace

// For changes that may alter the canvas as well as the layer list: the document window is resized
// first, then the navigator, this panel and the object panel follow.
void TFormLayer::ResizeDocumentPanels() {
  if (PanelHost()) PanelHost()->ResizeActiveWindow();
  PanelLinks().NaviResize();
  FormResize();
  PanelLinks().ObjectResize();
}

// FormResize does nothing while the panel is hidden, whereas RefreshControls still updates the
// buttons, whose enabling depends on the number of layers.
void TFormLayer::AfterStackChange() {
  FormResize();
  RefreshControls();
}

namespace {

// Shared by the four add commands. A negative result from AddLayerCommand means that no layer was
// added, and then nothing is refreshed.
void AddLayerOfKind(TFormLayer& panel, int32_t kind) {
  CMangaView* view = ActiveView();
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  if (doc == nullptr || undo == nullptr) return;
  if (AddLayerCommand(*doc, *undo, kind) < 0) return;
  // The view needs no null test here, because the document tested above was taken from it.
  if (kind == kLayerVector) view->UpdateVectorLayers(true, false, -1);
  panel.FormResize();
  panel.RefreshControls();
  PanelHost()->RedrawActiveView();
  RelayOutNaviAndObjects();
}

}  // namespace

void TFormLayer::AddLayer1() { AddLayerOfKind(*this, kLayer1); }
void TFormLayer::AddLayer8() { AddLayerOfKind(*this, kLayer8); }
void TFormLayer::AddLayer32() { AddLayerOfKind(*this, kLayer32); }
void TFormLayer::AddVectorLayer() { AddLayerOfKind(*this, kLayerVector); }

// The wait cursor stays until the handler returns, so it covers the refresh as well as the
// copying.
void TFormLayer::LayerCopyItemClick() {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  if (doc == nullptr || undo == nullptr) return;
  CWaitCursorScope wait;
  if (DuplicateLayerCommand(*doc, *undo) >= 0) {
    AfterStackChange();
    Refresh(RF_CANVAS | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT);
  }
}

void TFormLayer::LayerRasterItemClick() {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  if (doc == nullptr || undo == nullptr) return;
  // The wait cursor covers just the rasterizing here. A negative index reports that nothing was
  // rasterized, so the panels are left as they are.
  const int32_t index = WithWaitCursor([&] { return RasterizeLayerCommand(*doc, *undo); });
  if (index < 0) return;
  FormResize();
  Refresh(RF_CANVAS | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT);
}

// The panel's remove button passes true and the menu item passes false, so the menu deletes
// without a question. A document keeps at least one layer: with a count of 1 or less the call
// returns at once.
void TFormLayer::DeleteLayer(bool ask) {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  if (doc == nullptr || undo == nullptr || doc->GetLayerCount() <= 1) return;
  const CMangaLayer* layer = doc->GetCurrentLayer();
  if (layer == nullptr) return;
  // The layer pointer is used for the name in this question and not after it, since
  // DeleteLayerCommand below removes the current layer.
  if (ask && Ask(this, GetMessageText(236) + "\n\n" + layer->GetNameString(),
                 kMessageButtonsOkCancel) != kMessageAnswerOk)
    return;
  // Made after the question, so the message box is answered under the normal cursor.
  CWaitCursorScope wait;
  DeleteLayerCommand(*doc, *undo);
  if (PanelHost()) PanelHost()->ResizeActiveWindow();
  FormResize();
  RelayOutNaviAndObjects();
  RefreshControls();
}

// CanMergeDown is tested again here and not left to the menu's enabling, so the command does
// nothing when there is no layer to merge into.
void TFormLayer::EditCombineItemClick() {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  if (doc == nullptr || undo == nullptr || !doc->CanMergeDown()) return;
  CWaitCursorScope wait;
  // Stays false unless the document allows a merge by colour and the user answers Yes. Where it is
  // not allowed the question is not asked at all.
  bool byColour = false;
  if (doc->CanMergeDownByColour())
    byColour = Ask(this, GetMessageText(16), kMessageButtonsYesNo) == kMessageAnswerYes;
  CombineLayerCommand(*doc, *undo, byColour);
  if (PanelHost()) PanelHost()->ResizeActiveWindow();
  Refresh(RF_LAYER_LAYOUT | RF_OBJECT_LAYOUT | RF_NAVI_LAYOUT);
}

// Builds the question from the current layer's name followed by the text, which is why the texts
// passed in begin with two line breaks. Without a current layer the answer is false, so the
// convert items then do nothing.
bool TFormLayer::AskAboutCurrent(const char* text) {
  CMangaEngine* doc = ActiveDocument();
  const CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  if (layer == nullptr) return false;
  return Ask(this, layer->GetNameString() + Utf8ToSjis(text), kMessageButtonsOkCancel) ==
         kMessageAnswerOk;
}

// All conversions come through here. The result of ConvertLayerCommand is not looked at, so the
// panels are laid out again whether or not the layer changed.
void TFormLayer::RunConversion(int32_t conversion, bool applyColour) {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  if (doc == nullptr || undo == nullptr) return;
  // Opaque black stands in when there is no control to give a foreground colour.
  const uint32_t colour =
      PanelHost() && PanelHost()->Control() ? PanelHost()->Control()->GetForeColor() : 0xFF000000;
  {
    CWaitCursorScope wait;
    {
      // The inner block ends the progress display before the controls are refreshed.
      // GetProgressWindow may give null, and the command then gets a null callback.
      CProgressScope progress(false);
      CProgressWindow* window = GetProgressWindow();
      ConvertLayerCommand(*doc, *undo, conversion, applyColour, colour,
                          window ? window->GetProgressCallback() : nullptr);
    }
    // This depends on the numeric order of the conversion constants: the ones up to
    // kConvertFixHalftone refresh the header controls, later ones do not. A new constant placed
    // among them changes which side it falls on.
    if (conversion <= kConvertFixHalftone) RefreshControls();
  }
  ResizeDocumentPanels();
}

// These four convert without asking; the ItemClick handlers below put the question first and then
// call them.
void TFormLayer::ConvertTo1bpp() { RunConversion(kConvertTo1bpp, false); }
void TFormLayer::ConvertTo8bpp(bool applyColour) { RunConversion(kConvertTo8bpp, applyColour); }
void TFormLayer::ConvertTo32bpp() { RunConversion(kConvertTo32bpp, false); }
void TFormLayer::FixHalftone() { RunConversion(kConvertFixHalftone, false); }

void TFormLayer::Convert1bppItemClick() {
  if (AskAboutCurrent("\n\nを 1bppレイヤーに変換しますか？")) ConvertTo1bpp();
}

void TFormLayer::Convert8bppItemClick() {
  if (!AskAboutCurrent("\n\nを 8bppレイヤーに変換しますか？")) return;
  // Fetched after the first question has been answered, so the colour question is about the
  // document that is active at that moment.
  CMangaEngine* doc = ActiveDocument();
  bool apply = false;
  // Anything but No applies the layer colour, unlike the merge question above, where just Yes
  // counts. If the question does not arise, apply stays false.
  if (doc != nullptr && AsksColourQuestion(*doc))
    apply = Ask(this, Utf8ToSjis("レイヤーカラーを透明度に適用しますか？"), kMessageButtonsYesNo) !=
            kMessageAnswerNo;
  ConvertTo8bpp(apply);
}

void TFormLayer::Convert32bppItemClick() {
  if (AskAboutCurrent("\n\nを 32bppレイヤーに変換しますか？")) ConvertTo32bpp();
}

void TFormLayer::ConvertHalftoneItemClick() {
  if (AskAboutCurrent("\n\nのハーフトーンを定着させますか？")) FixHalftone();
}

// This and the next conversion have no method without a question; they go to RunConversion
// directly once confirmed.
void TFormLayer::ConvertAlphaItemClick() {
  if (AskAboutCurrent("\n\nの透過部分を不透明化しますか？")) RunConversion(kConvertOpaque, false);
}

void TFormLayer::ConvertBrightItemClick() {
  if (AskAboutCurrent("\n\nを前景色で主線に変換 (輝度->透明度化) しますか？"))
    RunConversion(kConvertToLine, false);
}

// Runs each time the menu is about to open, so no other code has to keep the items' state up to
// date. The flags come from GetLayerMenuState, which is also told whether a transform is under
// way.
void TFormLayer::LayerItemClick() {
  const TLayerMenuState s = GetLayerMenuState(ActiveDocument(), IsTransforming());
  // The custom entry is a submenu, so it is its menuAction that is switched together with the
  // plain items.
  for (QAction* a : {LayerAdd1Item, LayerAdd8Item, LayerAdd32Item, LayerAddVectorItem,
                     LayerAddCustomItem->menuAction(), LayerCopyItem})
    a->setEnabled(s.add);
  LayerDeleteItem->setEnabled(s.remove);
  LayerPropertyItem->setEnabled(s.property);
  LayerRasterItem->setEnabled(s.rasterize);
  LayerMaskItem->setEnabled(s.mask);
  LayerMaskInverseItem->setEnabled(s.mask);
  // The check marks are set from the document here, which also overrides the toggle Qt makes by
  // itself when a checkable item is clicked.
  LayerMaskItem->setChecked(s.maskChecked);
  LayerMaskInverseItem->setChecked(s.maskInverseChecked);
  // With adding disabled the custom submenu cannot be opened, so its captions need no update.
  if (!s.add) return;
  // Presets can change through the save dialog, so captions are renewed on each opening. An empty
  // slot keeps its place with a caption but cannot be chosen.
  for (int i = 0; i < CCustomLayer::kSlots; ++i) {
    QAction* a = LayerAddCustomItems[size_t(i)];
    a->setText(FromSjis(CustomLayerCaption(i, presets[size_t(i)])));
    a->setEnabled(presets[size_t(i)].IsDefined());
  }
}

void TFormLayer::EditItemClick() {
  const TEditMenuState s = GetEditMenuState(ActiveDocument(), IsTransforming());
  EditCombineItem->setEnabled(s.combine);
  // Disabling the submenu's own action closes off all the rotations at once; the lines below then
  // decide on each item inside it.
  EditRotateItem->menuAction()->setEnabled(s.rotate);
  EditRotateMirrorItem->setEnabled(s.mirror);
  EditRotateUpsideItem->setEnabled(s.upsideDown);
  EditRotateRightItem->setEnabled(s.rotateRight);
  EditRotateLeftItem->setEnabled(s.rotateLeft);
  EditRotate180Item->setEnabled(s.rotate180);
  EditRotateRadItem->setEnabled(s.rotateByAngle);
  EditZoomItem->setEnabled(s.zoom);
  EditExtendItem->setEnabled(s.extend);
  EditShrinkItem->setEnabled(s.shrink);
  EditHomogenItem->setEnabled(s.homogenize);
  EditFore2LayerItem->setEnabled(s.foreToLayer);
  EditLayer2ForeItem->setEnabled(s.layerToFore);
}

void TFormLayer::ConvertItemClick() {
  const TConvertMenuState s = GetConvertMenuState(ActiveDocument(), IsTransforming());
  Convert1bppItem->setEnabled(s.to1bpp);
  Convert8bppItem->setEnabled(s.to8bpp);
  Convert32bppItem->setEnabled(s.to32bpp);
  ConvertHalftoneItem->setEnabled(s.fixHalftone);
  ConvertAlphaItem->setEnabled(s.opaque);
  ConvertBrightItem->setEnabled(s.toLine);
}

void TFormLayer::AddCustomLayer(int slot) {
  // The slot indexes the presets array directly, so a number outside 0 to kSlots - 1 has to be
  // stopped here.
  if (slot < 0 || slot >= CCustomLayer::kSlots) return;
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  if (doc == nullptr || undo == nullptr) return;
  AddCustomLayerCommand(*doc, *undo, presets[size_t(slot)]);
  FormResize();
  RefreshControls();
}

// The button has its own popup with its own actions, CustomItems, apart from the menu's
// LayerAddCustomItems. Both sets are filled in the same way from the presets just before they are
// shown.
void TFormLayer::SpeedButtonAddCustomClick() {
  for (int i = 0; i < CCustomLayer::kSlots; ++i) {
    QAction* a = CustomItems[size_t(i)];
    a->setText(FromSjis(CustomLayerCaption(i, presets[size_t(i)])));
    a->setEnabled(presets[size_t(i)].IsDefined());
  }
  PopupMenuCustom->popup(QCursor::pos());
}

// Stores the current layer's settings in a preset slot that the user picks. The change is made in
// memory and reaches the configuration through SavePresets.
void TFormLayer::LayerAddCustomCurrentItemClick() {
  CMangaEngine* doc = ActiveDocument();
  const CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  if (layer == nullptr || FormCustomLayer == nullptr) return;
  TFormCustomLayer& form = *FormCustomLayer;
  form.EditName->setText(FromSjis(layer->GetNameString()));
  form.EditNameChange();
  // The dialog is kept between uses, so the list is emptied and rebuilt; otherwise the slots would
  // be listed twice and an index would no longer be a slot number.
  form.ComboBox->clear();
  // Becomes the lowest undefined slot and stays -1 if every slot is taken.
  int first = -1;
  for (int i = 0; i < CCustomLayer::kSlots; ++i) {
    const CCustomLayer& p = presets[size_t(i)];
    form.ComboBox->addItem(p.IsDefined() ? FromSjis(p.name)
                                         : QString::fromStdString("Undefined" + std::to_string(i)));
    if (first == -1 && !p.IsDefined()) first = i;
  }
  // With slots 0 and 1 defined and 2 free, slot 2 is preselected. If all are defined, slot 0 is,
  // and accepting the dialog then replaces that preset.
  form.ComboBox->setCurrentIndex(first == -1 ? 0 : first);
  form.StatusBar->showMessage(FromSjis(CustomLayerStatus(*layer)));
  if (form.ShowModal() != 1) return;
  const int slot = form.ComboBox->currentIndex();
  // A combo box without a selection gives -1, which must not reach the array.
  if (slot < 0 || slot >= CCustomLayer::kSlots) return;
  presets[size_t(slot)].Capture(*layer, Utf8ToSjis(form.EditName->text().toStdString()));
}

}  // namespace gesk

namespace gesk {

// Checks host and document for the simple edits, so the handlers that call it need no tests of
// their own for this step.
void TFormLayer::LayerEdit(IPanelHost::TLayerEdit command, int32_t amount) {
  if (PanelHost() == nullptr || ActiveDocument() == nullptr) return;
  PanelHost()->LayerEdit(command, amount);
}

void TFormLayer::EditRotateMirrorItemClick() {
  CWaitCursorScope wait;
  LayerEdit(IPanelHost::kLayerMirror, 0);
}

void TFormLayer::EditRotateUpsideItemClick() {
  CWaitCursorScope wait;
  LayerEdit(IPanelHost::kLayerUpsideDown, 0);
}

void TFormLayer::EditZoomItemClick() {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  const CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  if (layer == nullptr || undo == nullptr || FormResample == nullptr) return;
  TFormResample& form = *FormResample;
  // Both sizes start at the layer's, the aspect kept to the current layer's;
  // the resolution is shown but not offered.
  form.Prepare(doc, layer->GetWidth(), layer->GetHeight(), doc->GetDpi(), 1,
               FromSjis(GetMessageText(26)));
  // The form is shared through a global pointer, so the field is enabled again straight after the
  // dialog, before the answer is tested. Otherwise a cancel would leave it disabled for the next
  // user of the form.
  form.EditDpi->setEnabled(false);
  const int answer = form.ShowModal();
  form.EditDpi->setEnabled(true);
  if (answer != 1) return;
  int32_t w = 0, h = 0;
  ResizeLayerTarget(form.sizes.Width(), form.sizes.Height(), w, h);
  // An empty question means that this size needs no confirmation.
  const std::string question = ResizeLayerQuestion(*doc, w, h);
  if (!question.empty() && Ask(this, question, kMessageButtonsOkCancel) != kMessageAnswerOk) return;
  CProgressScope progress(false);
  CProgressWindow* window = GetProgressWindow();
  // The panels are refreshed just when the command reports success. The progress display lasts
  // until the handler returns.
  if (ResizeLayerCommand(*doc, *undo, w, h, window ? window->GetProgressCallback() : nullptr))
    Refresh(RF_LAYER_LIST | RF_NAVI_LAYOUT | RF_CANVAS_LAYOUT);
}

// One dialog serves both directions: the title and the command differ, and the pixel count is
// passed as a positive choice of the same spin control either way.
void TFormLayer::ExtendOrShrink(bool extend) {
  if (ActiveDocument() == nullptr || FormSelectExtend == nullptr) return;
  TFormSelectExtend& form = *FormSelectExtend;
  form.setWindowTitle(FromSjis(GetMessageText(extend ? 97 : 98)));
  form.UpdateMmLabel();
  if (form.ShowModal() != 1) return;
  LayerEdit(extend ? IPanelHost::kLayerExtend : IPanelHost::kLayerShrink,
            form.UpDownPixel->value());
}

// Built on first use and then kept, so later calls get the same dialog.
TFormHomo& TFormLayer::Homo() {
  if (!homo_) homo_ = std::make_unique<TFormHomo>(this);
  return *homo_;
}

void TFormLayer::EditHomogenItemClick() {
  if (ActiveDocument() == nullptr) return;
  // PanelHost() is used without a test because the document found above could not exist without
  // it.
  const CMangaControl* control = PanelHost()->Control();
  Homo().Prepare(control ? control->GetForeColor() : 0xFF000000u);
  if (Homo().ShowModal() != 1) return;
  LayerEdit(IPanelHost::kLayerHomogenize, Homo().GetValue());
}

// The menu passes 0 for the mask and 1 for the inverse mask. MaskLayerCommand returns the refresh
// flags, so the command decides what has to be redrawn.
void TFormLayer::MaskItemClick(int32_t type) {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  if (doc == nullptr || undo == nullptr) return;
  Refresh(MaskLayerCommand(*doc, *undo, type));
}

// An index of -1 stands for the current layer, as the edit menu passes it. The popup menu passes
// the row that was clicked.
void TFormLayer::Fore2Layer(int32_t index) {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  const CMangaControl* control = PanelHost() ? PanelHost()->Control() : nullptr;
  if (doc == nullptr || undo == nullptr || control == nullptr) return;
  Refresh(ColorToLayerCommand(*doc, *undo, index == -1 ? doc->GetCurrentLayerIndex() : index,
                              control->GetForeColor()));
}

// Takes no undo log, unlike Fore2Layer, since here the colour goes to the control. The colour
// panel is synchronized only if a colour was taken over.
void TFormLayer::Layer2Fore(int32_t index) {
  CMangaEngine* doc = ActiveDocument();
  CMangaControl* control = PanelHost() ? PanelHost()->Control() : nullptr;
  if (doc == nullptr || control == nullptr) return;
  if (!LayerColorToForeground(*doc, index == -1 ? doc->GetCurrentLayerIndex() : index, *control))
    return;
  PanelLinks().ColorSyncFromControl();
}

TFormLayerHalftone& TFormLayer::Halftone() {
  if (!halftone_) halftone_ = std::make_unique<TFormLayerHalftone>(this);
  return *halftone_;
}

void TFormLayer::ShowHalftoneProperty(int32_t index) {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  CMangaLayer* layer = doc ? doc->GetLayer(index) : nullptr;
  if (layer == nullptr || undo == nullptr) return;
  TFormLayerHalftone& form = Halftone();
  form.Bind(doc, index);
  // The snapshot is kept in the property dialog, the same member that OpenLayerProperty uses, so
  // this call also builds that dialog if it does not exist yet.
  TMangaLayerProp& savedProperties = Property().savedProperties;
  savedProperties = layer->GetProperties();
  const bool ok = form.ShowModal() == 1;
  CWaitCursorScope wait;
  // Called after OK and cancel alike, with ok telling it which; the snapshot gives it the
  // properties as they were before the dialog opened.
  FinishHalftoneDialog(*doc, *undo, index, savedProperties, ok, form.Type(),
                       form.ComboBoxHalftoneLine->currentText().toStdString(), form.Kept());
  if (ok) {
    RefreshControls();
    RedrawList();
    ResizeDocumentPanels();
  } else {
    PanelLinks().ObjectResize();
  }
}

// Built on first use, with its links to the host connected once. The callbacks look up the host or
// view when they run, so they follow a change of the active window.
TFormLayerProperty& TFormLayer::Property() {
  if (!property_) {
    property_ = std::make_unique<TFormLayerProperty>(this);
    property_->onLayerChanged = [] {
      if (PanelHost()) PanelHost()->ResizeActiveWindow();
    };
    property_->centreView = [](double x, double y) {
      CMangaView* view = ActiveView();
      if (view == nullptr) return;
      view->CenterOnAndRedraw(PanelHost()->ActiveCanvas(), x, y, true);
      PanelLinks().NaviRedraw();
    };
    property_->nameCandidate = [](int i) {
      return PanelHost() ? PanelHost()->LayerNameCandidate(i) : std::string();
    };
  }
  return *property_;
}

// Does nothing while Ctrl or Alt is held, since those keys give a click in the list another
// meaning. An index without a layer ends the call too, after any preview has been cleared.
void TFormLayer::OpenLayerProperty(int32_t index) {
  CMangaEngine* doc = ActiveDocument();
  CMangaUndo* undo = ActiveUndo();
  if (doc == nullptr || undo == nullptr || IsKeyDown(VK_CONTROL) || IsKeyDown(VK_MENU)) return;
  ClearPreview();
  CMangaLayer* layer = doc->GetLayer(index);
  if (layer == nullptr) return;
  TFormLayerProperty& form = Property();
  form.LoadLayer(doc, index);
  // Copied before the dialog runs, because the layer can be changed while it is open; cancel
  // writes this copy back.
  form.savedProperties = layer->GetProperties();
  const bool ok = form.ShowModal() == 1;
  CWaitCursorScope wait;
  if (ok) {
    const TMangaLayerProp& saved = form.savedProperties;
    // Starts from the layer's present properties, so whatever the dialog does not cover is carried
    // over unchanged.
    TMangaLayerProp next = layer->GetProperties();
    next.name = WideToSjis(form.EditName->text().toStdU16String());
    form.ApplyToProperties(next);
    const int32_t type = HalftoneTypeOf(form.CheckBoxHalftone->isChecked(),
                                        form.ComboBoxHalftoneType->currentIndex());
    int32_t lines = saved.halftoneLine;
    // A line text that is not a number keeps the saved count.
    TryParseInt32(form.ComboBoxHalftoneLine->currentText().toStdString(), lines);
    // Nothing is recorded or changed until the new screen is built.
    ApplyLayerProperties(*doc, *undo, index, saved, next, type, lines, "Layer Property");
    RefreshControls();
    RedrawList();
    ResizeDocumentPanels();
  } else {
    // Undoes whatever the open dialog did to the layer. No undo step is recorded on this path.
    layer->AssignProperties(form.savedProperties);
    if (PanelHost()) PanelHost()->ResizeActiveWindow();
  }
}

}  // namespace gesk
