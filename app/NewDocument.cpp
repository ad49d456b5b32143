// File > New: a new page of a size, resolution and first-layer kind, with an
// optional background and comic page guide, or a template opened as a new
// document.

#include "app/childwin.h"
#include "app/main.h"
#include "base/MessageText.h"
#include "base/NumberParse.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"

#include <algorithm>
#include <cmath>

namespace gesk {

namespace {

// Builds a fresh document window, either from scratch or from a template. FileNewItemClick runs
// the dialog and hands the sizes to NewDocument or the template's path to OpenFile; both return
// the window made, or null. NewDocument creates the canvas first, then adds the optional
// background and guide as vector objects, and only then reorders the layers and clears the undo
// history.
constexpr int kBackgroundText = 31;
constexpr int32_t kMaxSide = 32760;

// The comic page guides new pages may carry, by preset index.
struct TGuidePreset {
  const char* name;  // UTF-8
  bool fanzine;
  bool spread;
};
// The guide argument of NewDocument indexes this table, so the order matters: 3 gives both fanzine
// and spread.
constexpr TGuidePreset kGuidePresets[4] = {{"投稿用", false, false},
                                           {"同人誌用", true, false},
                                           {"投稿用 (見開き)", false, true},
                                           {"同人誌用 (見開き)", true, true}};

// Gives null when the list yields no object, so callers test the result before use.
CMangaVector* AddObject(CMangaEngine& engine, CMangaLayer& layer) {
  CMangaVector* object = layer.GetVectorList().Add();
  if (object) object->SetDocument(&engine);
  return object;
}

}  // namespace

// Out-of-range values are corrected, not refused: a width of 0 becomes 1, 40000 becomes 32760, and
// an unknown kind becomes kLayer1.
TMDIChild* TMainForm::NewDocument(int32_t width, int32_t height, int32_t dpi, int32_t kind,
                                  bool background, uint32_t color, int32_t guide) {
  CreateDocumentWindow("");
  TMDIChild* child = GetActiveChild();
  if (child == nullptr || child->GetEngine() == nullptr) return nullptr;
  CMangaEngine& engine = *child->GetEngine();
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
  engine.NewCanvas(width, height, kind >= kLayer1 && kind <= kLayerVector ? kind : kLayer1);
  engine.SetDpi(dpi);

  const std::string backgroundName = GetMessageText(kBackgroundText);
  CMangaLayer* back = nullptr;
  // Shared by background and guide through back: a guide reuses the background's layer if there is
  // one, and otherwise gets a layer without the filled rectangle.
  const auto insertBackground = [&] {
    int32_t index = -1;
    back = engine.InsertVectorLayer(index);
    if (back) back->SetName(backgroundName);
  };
  if (background) {
    insertBackground();
    if (CMangaVector* rect = back ? AddObject(engine, *back) : nullptr) {
      rect->SetName(backgroundName);
      rect->SetRect(0, 0, engine.GetWidth(), engine.GetHeight());
      rect->SetColor(color);
      rect->ResetThumbnail();
      rect->UpdateThumbnail();
    }
    child->GetChildView()->UpdateVectorLayers(-1);
  }
  // An index of -1, the dialog's state with nothing chosen, means no guide.
  if (guide >= 0 && guide <= 3) {
    if (back == nullptr) insertBackground();
    // The guide goes to the current layer, and is left out unless that is a vector layer.
    CMangaLayer* layer = engine.GetCurrentLayer();
    if (CMangaVector* comic =
            layer && layer->GetType() == kLayerVector ? AddObject(engine, *layer) : nullptr) {
      const TGuidePreset& preset = kGuidePresets[guide];
      comic->SetComicGuide(Utf8ToSjis(preset.name));
      TComicTemplate& sizes = comic->GetProp().comic;
      if (preset.fanzine)
        sizes.SetDoujinshiPreset();
      else
        sizes.SetSubmissionPreset();
      // Set after the preset call, so the spread choice stands whatever the preset fills in.
      sizes.open = preset.spread ? 1 : 0;
      comic->ResetThumbnail();
      comic->UpdateThumbnail();
    }
    child->GetChildView()->UpdateVectorLayers(-1);
  }
  // A page with neither background nor guide has nothing to reorder.
  if (engine.GetLayerCount() >= 2) {
    // The first layer goes above the background, and is the one to draw on.
    engine.GetLayers().MoveToCurrent(0);
    engine.SetCurrentLayer(1);
  }
  // Cleared after all layers are in place, so undo cannot take the new page apart.
  child->GetUndo()->Clear();
  FitNewDocumentView(child);
  child->FormResize();
  return child;
}

TMDIChild* TMainForm::FileNewItemClick() {
  TMDIChild* made = nullptr;
  if (FormNew == nullptr) return nullptr;
  FormNew->FillStyleList();
  FormNew->ComboBoxType->setCurrentIndex(-1);
  FormNew->ButtonDelete->setEnabled(false);
  if (FormNew->ShowModal() != mrOk) {
    RefreshAfterCommand();
    return nullptr;
  }
  if (FormNew->PageControl->currentWidget() == FormNew->TabSheetSize) {
    TMangaStyle style;
    // Texts that are no number make no page.
    if (TryParseDouble(FormNew->EditWidth->text().toStdString(), style.width) &&
        TryParseDouble(FormNew->EditHeight->text().toStdString(), style.height) &&
        TryParseInt32(FormNew->ComboBoxDpi->currentText().toStdString(), style.dpi)) {
      // The page size comes from the dialog's pixel values; the parsed texts only go into the
      // remembered style.
      const double w = RoundToNearestInt(FormNew->pixelWidth);
      const double h = RoundToNearestInt(FormNew->pixelHeight);
      const int32_t layer = FormNew->ComboBoxLayer->currentIndex();
      style.widthUnit = FormNew->ComboBoxX->currentIndex();
      style.heightUnit = FormNew->ComboBoxY->currentIndex();
      FormNew->styles.Add(style);
      made = NewDocument(int32_t(w), int32_t(h), style.dpi, layer >= 1 && layer <= 3 ? layer : 0,
                         FormNew->ComboBoxAlpha->currentIndex() == 1, FormNew->color,
                         FormNew->ComboBoxType->currentIndex());
    }
  }
  if (FormNew->PageControl->currentWidget() == FormNew->TabSheetTemplate) {
    // A template keeps its pages but none of its identity: the next save
    // treats it as a new document.
    const std::string path = FormNew->GetTemplatePath();
    // Passing false keeps the template out of the recent lists and lastOpenFile.
    if (!path.empty() && OpenFile(path, false)) {
      made = GetActiveChild();
      if (made && made->GetEngine()) {
        CMangaEngine& engine = *made->GetEngine();
        // OpenFile has named the document after the template's path, so this must follow it.
        // IsDocumentOpen compares names, so the template no longer counts as open.
        engine.SetName("Untitled");
        made->UpdateStatus();
        engine.SetCreateTime(0);
        engine.SetRevision(0);
      }
    }
  }
  RefreshAfterCommand();
  return made;
}

}  // namespace gesk
