// The object panel's numeric adds and its property dialogs: the dialogs
// that edit one object, picked by its kind, and the dialogs of a raster
// layer's information bands.

#include <cmath>
#include <string>
#include <type_traits>

#include "base/MessageText.h"
#include "base/NumberParse.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "filters/Dither.h"
#include "image/Shape.h"
#include "input/WaitCursor.h"
#include "ops/ObjectAddOps.h"
#include "ops/ShapeOps.h"
#include "platform/MessageBoxHost.h"
#include "ui/dialogs/DitherWin.h"
#include "ui/dialogs/FilterDialogs.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/Object3DWin.h"
#include "ui/dialogs/ObjectAddPolygonWin.h"
#include "ui/dialogs/ObjectAddWin.h"
#include "ui/dialogs/ObjectComicWin.h"
#include "ui/dialogs/ObjectImgWin.h"
#include "ui/dialogs/ObjectPropertyWin.h"
#include "ui/dialogs/ObjectTextWin.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "view/MangaView.h"
#include "view/MangaViewInfo.h"
#include "view/panels/MangaViewObject.h"

namespace gesk {

namespace {

// Null without a panel host, and the host may have no view either, so callers test the result
// before they use it.
CMangaView* View() { return PanelHost() ? PanelHost()->ActiveView() : nullptr; }
CMangaUndo* Undo() { return PanelHost() ? PanelHost()->ActiveUndo() : nullptr; }
void ResizeDocumentWindow() {
  if (PanelHost()) PanelHost()->ResizeActiveWindow();
}
// Message texts and object names are Shift-JIS byte strings, while Qt holds Unicode. Text passes
// through Sjis on its way into a widget and through NameOf on its way back into an object.
QString Sjis(const std::string& text) { return QString::fromStdString(SjisToUtf8(text)); }
std::string NameOf(const QLineEdit* edit) { return Utf8ToSjis(edit->text().toStdString()); }

// The foreground colour and fill opacity of the tool settings.
void ShapePaint(uint32_t& colour, uint8_t& alpha) {
  // Without tool settings the shape is painted opaque black: colour 0xFF000000 with alpha 255.
  // Both outputs are set on either path, so the caller's starting values don't matter.
  const CMangaControl* control = PanelHost() ? PanelHost()->Control() : nullptr;
  colour = control ? control->GetForeColor() : 0xFF000000u;
  alpha = control ? uint8_t(control->GetOptions().fillAlpha) : 255;
}

}  // namespace

// ---- adds ----------------------------------------------------------------

void TFormObject::ObjectAddRectItemClick() { AddBox(0); }
// The number passed to AddBox is a shape code: 0 rectangle, 1 ellipse, 2 rectangular frame, 3
// frame. It picks the caption, the drawing call and the refresh flags, so the three places in
// AddBox must keep the same order.
void TFormObject::ObjectAddEllipseItemClick() { AddBox(1); }
void TFormObject::ObjectAddRectFrameItemClick() { AddBox(2); }
void TFormObject::ObjectAddFrameItemClick() { AddBox(3); }

// Runs the shared size dialog, turns its answer into a canvas rectangle and hands that to the
// fill-or-add call for the shape. Cancel, a missing document or a missing edit host ends it before
// anything is drawn.
void TFormObject::AddBox(int32_t shape) {
  CMangaView* view = View();
  CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  if (doc == nullptr || FormObjectAdd == nullptr) return;
  // Indexed by the shape code without a check, so a new shape needs an entry here before a menu
  // handler may pass its code.
  static const int kCaptions[4] = {35, 37, 44, 43};
  FormObjectAdd->SetPageCaption(Sjis(GetMessageText(kCaptions[shape])));
  FormObjectAdd->SetResolution(doc->GetDpi());
  if (FormObjectAdd->ShowModal() != mrOk) return;
  double cx = 0, cy = 0;
  // The centre of the view is read after the dialog has closed and goes to PlaceAddedBox with the
  // typed numbers and the canvas size, so one call can serve each placement choice of the dialog.
  view->GetViewCenter(cx, cy);
  const NRECT r = PlaceAddedBox(FormObjectAdd->Placement(), FormObjectAdd->X(), FormObjectAdd->Y(),
                                FormObjectAdd->W(), FormObjectAdd->H(), cx, cy, doc->GetWidth(),
                                doc->GetHeight());
  CEditHost* edit = PanelHost() ? PanelHost()->ActiveEditHost() : nullptr;
  if (edit == nullptr) return;
  uint32_t colour = 0;
  uint8_t alpha = 255;
  ShapePaint(colour, alpha);
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  {
    // The inner block ends the wait cursor as soon as the shape is in, before AfterCommand
    // refreshes the panels.
    CWaitCursorScope wait;
    switch (shape) {
      case 0:
        FillOrAddRect(edit, nullptr, x, y, w, h, w, h, colour, alpha);
        break;
      case 1:
        FillOrAddEllipse(edit, nullptr, x, y, w, h, w, h, colour, alpha);
        break;
      case 2:
        FillOrAddRectFrame(edit, nullptr, x, y, w, h, w, h, colour, alpha);
        break;
      default: {
        // The corners run from the top left along the top edge and back along the bottom. For x
        // 10, y 20, w 100, h 50 they are (10,20), (110,20), (110,70), (10,70).
        TPointList points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        FillOrAddFrame(edit, nullptr, points, colour, alpha);
      }
    }
  }
  // Rectangles and ellipses refresh the panels and the canvas; frames also
  // the layer panel's layout.
  AfterCommand(shape <= 1 ? 0x8091u : 0x88A0u);
}

// Gives the canvas point under the middle of the view, held to the canvas by ClampCentreToCanvas.
// The outputs are zeroed first, so without a document the caller gets (0, 0) and not leftover
// values.
void TFormObject::WindowCentre(int32_t& x, int32_t& y) {
  x = y = 0;
  CMangaView* view = View();
  if (view == nullptr || view->GetEngine() == nullptr) return;
  double cx = 0, cy = 0;
  view->GetViewInfo().ScreenToCanvas(view->GetViewWidth() / 2, view->GetViewHeight() / 2, cx, cy);
  ClampCentreToCanvas(cx, cy, view->GetEngine()->GetWidth(), view->GetEngine()->GetHeight(), x, y);
}

// Asks for radius, ratio and count, builds the outline around the centre of the window with
// SetStar and hands its points on as a polygon.
void TFormObject::ObjectAddPolygonItemClick() {
  CMangaView* view = View();
  CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  TFormObjectAddPolygon* form = FormObjectAddPolygon;
  if (doc == nullptr || form == nullptr) return;
  form->setWindowTitle(Sjis(GetMessageText(38)));
  form->SetResolution(doc->GetDpi());
  // The dialog gets the tool settings and paints once before it opens, so the preview doesn't
  // start with the picture of an earlier use.
  form->control = PanelHost() ? PanelHost()->Control() : nullptr;
  form->PaintBoxPaint();
  if (form->ShowModal() != mrOk) return;
  double radius = 0, ratio = 0;
  int32_t count = 0;
  // OK alone is not enough: when GetShape can't give a usable shape, the command ends here and the
  // document stays as it is.
  if (!form->GetShape(radius, ratio, count)) return;
  int32_t cx = 0, cy = 0;
  WindowCentre(cx, cy);
  CShape star;
  star.SetStar(cx, cy, radius, ratio, count);
  CEditHost* edit = PanelHost() ? PanelHost()->ActiveEditHost() : nullptr;
  if (edit == nullptr) return;
  uint32_t colour = 0;
  uint8_t alpha = 255;
  ShapePaint(colour, alpha);
  {
    CWaitCursorScope wait;
    FillOrAddPolygon(edit, nullptr, star.points, colour, alpha);
  }
  AfterCommand(0x88A0u);
}

void TFormObject::ObjectAdd3DItemClick() {
  CMangaView* view = View();
  CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  if (doc == nullptr || FormObject3D == nullptr) return;
  int32_t cx = 0, cy = 0;
  WindowCentre(cx, cy);
  // The same rectangle goes to the dialog and to the new object, so the scene is edited in the
  // frame it will have on the canvas. Compute it once, before the dialog opens.
  const NRECT placement = Placement3D(*doc, cx, cy);
  FormObject3D->SetPlacement(placement);
  FormObject3D->NewScene();
  if (FormObject3D->ShowModal() != mrOk) return;
  // The object is made only after OK, and the callback then fills it from the dialog. A negative
  // index means that nothing was added, so there is nothing to refresh.
  const int32_t index = Add3DSceneObject(
      *doc, Undo(), placement, [](CMangaVector& object) { FormObject3D->StoreToVector(object); });
  if (index >= 0) RefreshAfterObjectChange();
}

void TFormObject::ObjectAddComicItemClick() {
  CMangaEngine* doc = View() ? View()->GetEngine() : nullptr;
  TFormObjectComic* form = FormObjectComic;
  if (doc == nullptr || form == nullptr) return;
  // The dialog object is reused, so the name is set on each opening; otherwise the name typed the
  // last time would still stand there.
  form->EditName->setText("Custom");
  if (form->ShowModal() != mrOk) return;
  TComicTemplate guide;
  form->StoreTo(guide);
  if (AddComicGuideObject(*doc, Undo(), NameOf(form->EditName), guide) >= 0)
    RefreshAfterObjectChange();
}

// ---- property dialogs ----------------------------------------------------

void TFormObject::EditObjectProperties(int32_t index) {
  // Entry point for the Property command and for a double click. A vector layer opens the dialog
  // for the object's kind; other layers ignore the index and go by the band under the pointer.
  CMangaView* view = View();
  CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  if (doc == nullptr) return;
  CMangaLayer* layer = doc->GetCurrentLayer();
  if (layer == nullptr) return;
  // Tests the lock and shows the warning in one go. It must therefore be called just where an edit
  // would really start: below, index < 0 is tested first, so a click on no object brings up no
  // message.
  const auto locked = [this, layer] {
    if (!layer->IsLocked()) return false;
    ShowMessageBox(this, GetMessageText(140), kMessageIconWarning, kMessageButtonsOk);
    return true;
  };
  if (layer->GetType() != kLayerVector) {
    if (!locked()) EditRasterBand(*doc, *layer);
    return;
  }
  if (index < 0 || locked()) return;
  CVectorList& objects = layer->GetVectorList();
  CMangaVector* object = objects.GetItem(index);
  if (object == nullptr) return;
  // With two or more objects flagged, the view isn't moved and the current object isn't changed,
  // so opening a dialog leaves the selection as the user made it.
  const bool multi = objects.CountFlagged() >= 2;
  if (!multi) {
    // An object out of sight is brought to the middle of the view first.
    const NRECT b = object->GetBounds();
    // The halving is done in double, so odd sizes keep their half: x 100 with width 51 gives
    // 125.5.
    const double cx = double(b.x) + b.width / 2, cy = double(b.y) + b.height / 2;
    double px = 0, py = 0;
    view->CanvasToScreen(cx, cy, px, py);
    // Written as a negated "inside" test so that a position that is not a number also counts as
    // out of sight. A centre exactly at the view's width or height is outside as well.
    if (!(px >= 0 && py >= 0 && px < view->GetViewWidth() && py < view->GetViewHeight())) {
      CWaitCursorScope wait;
      view->CenterOn(cx, cy);
      view->UpdateScrollPosition();
      ResizeDocumentWindow();
    }
  }
  // The helpers take layer and object indices instead of the pointer, because they look the object
  // up again after their dialog has closed.
  const int32_t layerIndex = doc->GetCurrentLayerIndex();
  switch (object->GetType()) {
    case 12:
      if (FormObjectText != nullptr) {
        // The text editor works on the current object; a text double-clicked
        // on the canvas need not be it yet.
        if (!multi && objects.GetCurrentIndex() != index) {
          objects.SetCurrent(index);
          Redraw();
        }
        FormObjectText->fonts = PanelHost() ? PanelHost()->Fonts() : nullptr;
        // Lets the editor show its changes while it is open: the document window and this panel
        // are both brought up to date on each preview.
        FormObjectText->onPreview = [this] {
          ResizeDocumentWindow();
          FormResize();
        };
        if (FormObjectText->EditTexts(*doc, Undo())) RefreshAfterObjectChange();
      }
      break;
    case 11:
      EditImage(*doc, layerIndex, index);
      break;
    case 30:
      EditComic(*doc, layerIndex, index);
      break;
    case 31:
      Edit3D(*doc, layerIndex, index);
      break;
    default:
      EditShape(*doc, layerIndex, index);
  }
  // Runs for each kind of object and after Cancel too, since a cancelled dialog may have changed
  // the object and put it back in the meantime.
  PanelLinks().LayerRedrawList();
}

void TFormObject::EditRasterBand(CMangaEngine& document, CMangaLayer& layer) {
  // The information is drawn in bands 70 pixels high.
  const int y = listView_->LastPointerY();
  switch (layer.GetType()) {
    case kLayer1: {
      CMangaSystem* system = PanelHost() ? PanelHost()->System() : nullptr;
      if (system == nullptr || FormDither == nullptr) return;
      CDither& dither = system->GetDither();
      // The dialog starts from the values in use, so OK without a change writes the same screen
      // back.
      FormDither->ComboBoxStyle->setCurrentIndex(dither.GetMode());
      FormDither->ComboBoxHalftoneLine->setEditText(QString::number(dither.GetLines()));
      if (FormDither->ShowModal() != mrOk) return;
      // The present line count is the starting value, so an empty box keeps it and changes just
      // the style.
      int32_t lines = dither.GetLines();
      const std::string text =
          FormDither->ComboBoxHalftoneLine->currentText().trimmed().toStdString();
      if (!text.empty()) TryParseInt32(text, lines);
      {
        CWaitCursorScope wait;
        dither.SetScreen(lines, document.GetDpi());
        dither.SetMode(FormDither->ComboBoxStyle->currentIndex());
      }
      Redraw();
      break;
    }
    case kLayer8:
      if (y < 70)
        ShowLevelsDialog(0);
      else if (y < 140)
        PanelLinks().LayerShowHalftoneProperty(document.GetCurrentLayerIndex());
      break;
    case kLayer32:
      // Integer division gives the band: y 0 to 69 is 0, y 70 to 139 is 1. From 140 on neither
      // test holds and the click does nothing.
      if (y / 70 == 0)
        ShowLevelsDialog(0);
      else if (y / 70 == 1)
        ShowLevelsDialog(1);
      break;
    default:
      break;
  }
}

// The shape and image dialogs change the object they were opened for while
// they are open (not whichever object is current, which differs after a
// double click on the canvas). On OK the object at the index gets the
// dialog's fields and the record from before the dialog is in saved; Cancel
// puts that record back and gives null.
template <class TForm>
CMangaVector* ShowLiveDialog(TForm& form, CMangaEngine& document, int32_t layerIndex, int32_t index,
                             TMangaVectorProp& saved) {
  // Shared by the shape and image dialogs. It leaves the undo step and the name to the caller,
  // which gets the object back on OK and null in the other cases.
  CVectorList& objects = document.GetLayer(layerIndex)->GetVectorList();
  CMangaVector* object = objects.GetItem(index);
  if (object == nullptr) return nullptr;
  form.Bind(&document, layerIndex, index);
  form.onApply = [] { ResizeDocumentWindow(); };
  form.LoadFrom(*object);
  // The copy has to be taken before ShowModal, because the dialog writes into the object while it
  // is open. Both the undo step and Cancel rest on it.
  saved = object->GetProp();
  // The branch is dropped at compile time for other dialog types, so a form without LoadPicture
  // and FormPaint can still use this template.
  if constexpr (std::is_same_v<TForm, TFormObjectImg>) {
    form.LoadPicture(*object);
    form.FormPaint();
  }
  const bool ok = form.ShowModal() == mrOk;
  // The form outlives this call, so the callback is cleared; later changes to its fields must not
  // touch the document window.
  form.onApply = nullptr;
  // The pointer from before the dialog isn't trusted after a modal loop. The index is looked up
  // again, and an object that has gone ends the edit.
  object = objects.GetItem(index);
  if (object == nullptr) return nullptr;
  if (!ok) {
    RestoreVectorProp(document, layerIndex, index, saved);
    ResizeDocumentWindow();
    return nullptr;
  }
  form.StoreTo(object->GetProp());
  return object;
}

void TFormObject::EditShape(CMangaEngine& document, int32_t layerIndex, int32_t index) {
  TMangaVectorProp saved;
  // Null stands for a missing dialog, a lost object or Cancel. In the last case ShowLiveDialog has
  // already restored the record, so returning is enough.
  CMangaVector* object =
      FormObjectProperty ? ShowLiveDialog(*FormObjectProperty, document, layerIndex, index, saved)
                         : nullptr;
  if (object == nullptr) return;
  // The object already holds the new fields here, so the old record is passed along as the state
  // before the edit.
  CommitObjectEdit(document, Undo(), layerIndex, index, saved, NameOf(FormObjectProperty->EditName),
                   "Vector Property", false);
  object->UpdateThumbnail();
  AfterCommand(RF_NAVI_LAYOUT);
}

void TFormObject::EditImage(CMangaEngine& document, int32_t layerIndex, int32_t index) {
  TMangaVectorProp saved;
  CMangaVector* object =
      FormObjectImg ? ShowLiveDialog(*FormObjectImg, document, layerIndex, index, saved) : nullptr;
  if (object == nullptr) return;
  CommitObjectEdit(document, Undo(), layerIndex, index, saved, NameOf(FormObjectImg->EditName),
                   "Vector Property", true);
  // An image edit takes the full refresh, with layer preview and view rebuilt, where EditShape
  // makes do with the lighter AfterCommand.
  RefreshAfterObjectChange();
}

// Follows the same save, show, look up again and restore steps as ShowLiveDialog, but without Bind
// and onApply.
void TFormObject::EditComic(CMangaEngine& document, int32_t layerIndex, int32_t index) {
  TFormObjectComic* form = FormObjectComic;
  CMangaVector* object = document.GetLayer(layerIndex)->GetVectorList().GetItem(index);
  if (form == nullptr || object == nullptr) return;
  form->LoadFrom(*object);
  const TMangaVectorProp saved = object->GetProp();
  form->EditName->setText(Sjis(object->GetName()));
  const bool ok = form->ShowModal() == mrOk;
  object = document.GetLayer(layerIndex)->GetVectorList().GetItem(index);
  if (object == nullptr) return;
  if (!ok) {
    RestoreVectorProp(document, layerIndex, index, saved);
    ResizeDocumentWindow();
    return;
  }
  form->StoreTo(object->GetProp());
  CommitObjectEdit(document, Undo(), layerIndex, index, saved, NameOf(form->EditName),
                   "Comic Template", true);
  // The thumbnail is reset before it is updated, as in Edit3D; the shape and image edits don't
  // take this extra step.
  object->ResetThumbnail();
  object->UpdateThumbnail();
  RefreshAfterObjectChange();
}

void TFormObject::Edit3D(CMangaEngine& document, int32_t layerIndex, int32_t index) {
  CMangaVector* object = document.GetLayer(layerIndex)->GetVectorList().GetItem(index);
  // An object of this kind without a scene has nothing to edit, and the copies below would go
  // through a null pointer.
  if (FormObject3D == nullptr || object == nullptr || object->GetObjects3D() == nullptr) return;
  // The scene as it was, for Cancel.
  CObjects3DList savedList;
  savedList.CopyFrom(*object->GetObjects3D());
  // The camera is kept apart from the object list, so it needs a copy of its own; restoring the
  // list alone would leave the scene seen from the wrong place.
  CScene3D savedCamera;
  savedCamera.CopyFrom(object->GetCamera3D());
  FormObject3D->LoadFromVector(*object);
  const bool ok = FormObject3D->ShowModal() == mrOk;
  object = document.GetLayer(layerIndex)->GetVectorList().GetItem(index);
  if (object == nullptr || object->GetObjects3D() == nullptr) return;
  if (!ok) {
    object->GetObjects3D()->CopyFrom(savedList);
    object->GetCamera3D().CopyFrom(savedCamera);
    ResizeDocumentWindow();
    return;
  }
  // The undo step must be pushed before StoreToVector overwrites the object, or it would record
  // the new scene. Without an undo list the edit still goes through.
  if (CMangaUndo* undo = Undo()) undo->PushVectorObject(*object, layerIndex, index, "Vector(3D)");
  FormObject3D->StoreToVector(*object);
  object->ResetThumbnail();
  object->UpdateThumbnail();
  document.GetLayer(layerIndex)->UpdateThumbnail();
  document.MarkModified();
  RefreshAfterObjectChange();
}

}  // namespace gesk
