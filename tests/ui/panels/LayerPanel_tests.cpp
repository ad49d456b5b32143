// The layer panel driven by clicks, drags and keys offscreen on a
// four-layer document, against a stand-in main window whose refresh
// dispatcher calls the panel back as the program's does.

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaUndo.h"
#include "platform/MessageBoxHost.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/dialogs/HomoWin.h"
#include "ui/dialogs/LayerHalftoneWin.h"
#include "ui/dialogs/LayerPropertyWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/panels/CustomLayerWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelSurface.h"

namespace gesk {
namespace {

void Mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
  const QPointF p(x, y);
  QMouseEvent event(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                    Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}
void Click(QWidget* w, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonPress, x, y, button);
  Mouse(w, QEvent::MouseButtonRelease, x, y, button);
}

// The main window's dispatcher as far as the layer panel's bits go.
class CLayerHost : public CFakePanelHost {
 public:
  void RefreshPanels(uint32_t flags) override {
    refreshes.push_back(flags);
    if (FormLayer == nullptr) return;
    if (flags & RF_LAYER_PREVIEW) previews.push_back(FormLayer->previewIndex);
    if (flags & RF_LAYER_LIST) {
      FormLayer->RedrawList();
      FormLayer->RefreshControls();
    }
    if (flags & RF_LAYER_LAYOUT) {
      FormLayer->FormResize();
      FormLayer->RefreshControls();
    }
  }
  void SelectLayerPixels(int index, bool add) override {
    selections.push_back({index, add ? 1 : 0});
  }
  void RedrawActiveView() override { ++canvasRedraws; }

  std::vector<uint32_t> refreshes;
  std::vector<int> previews;
  void LayerEdit(TLayerEdit command, int32_t amount) override {
    edits.push_back({int(command), amount});
  }
  std::vector<std::pair<int, int>> selections;
  std::vector<std::pair<int, int>> edits;
  int canvasRedraws = 0;
};

class LayerPanel : public ::testing::Test {
 protected:
  LayerPanel() {
    host.folder = dir.Path().string() + "/";
    GetLanguageOption()->languageIndex = 1;
  }
  ~LayerPanel() override {
    TFormCustomLayer::ScriptedShow() = nullptr;
    DestroyPanelForms();
    SetPanelHost(nullptr);
    GetLanguageOption()->languageIndex = 0;
  }
  // Four layers, bottom up: 32bpp "Layer1", 8bpp, 1bpp, 32bpp clipping on
  // the 1bpp layer; the 8bpp layer current.
  void OpenDocument() {
    host.doc = std::make_unique<TViewDocument>(256, 256, 300, 300, kLayer32);
    CMangaEngine& e = Doc();
    for (int kind : {kLayer8, kLayer1, kLayer32}) {
      CMangaLayer& layer = AddCanvasLayer(e, kind);
      layer.SetName("L" + std::to_string(e.GetLayerCount() - 1));
    }
    e.GetLayer(3)->GetProperties().clipping = 1;
    e.GetLayer(1)->GetTile8().SetPixel(5, 5, 200);
    e.SetCurrentLayer(1);
  }
  void Start() {
    SetPanelHost(&host);
    CreatePanelForms();
    FormLayer->resize(240, 400);
    FormLayer->FormResize();
    FormLayer->RefreshControls();
  }
  CMangaEngine& Doc() { return host.doc->engine; }
  // The middle of layer i's row, in the list's pixels.
  int RowY(int i) const { return 40 * (host.doc->engine.GetLayerCount() - 1 - i) + 20; }
  QWidget* List() { return FormLayer->Client; }
  std::string LastLabel() {
    const TUndoData* u = host.undo.PeekUndo();
    return u ? u->label : "";
  }
  void Keys(bool ctrl, bool shift, bool alt) {
    platform.keys.SetKeyDown(VK_CONTROL, ctrl);
    platform.keys.SetKeyDown(VK_SHIFT, shift);
    platform.keys.SetKeyDown(VK_MENU, alt);
  }

  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  TempDir dir;
  CQtTestApp app;
  CLayerHost host;
};

TEST_F(LayerPanel, WithoutADocumentEverythingIsEmptyAndDisabled) {
  Start();
  FormLayer->UpdateMemoryLine();
  EXPECT_EQ(FormLayer->ComboBoxMode->count(), 0);
  EXPECT_FALSE(FormLayer->ComboBoxMode->isEnabled());
  EXPECT_FALSE(FormLayer->LabelAlphaValue->isVisible());
  EXPECT_EQ(FormLayer->LabelAlphaValue->text(), "255");
  for (QWidget* w :
       {(QWidget*)FormLayer->SpeedButtonAdd1, (QWidget*)FormLayer->SpeedButtonAdd8,
        (QWidget*)FormLayer->SpeedButtonAdd32, (QWidget*)FormLayer->SpeedButtonAddVector,
        (QWidget*)FormLayer->SpeedButtonAddCustom, (QWidget*)FormLayer->SpeedButtonRemove,
        (QWidget*)FormLayer->CheckBoxLock, (QWidget*)FormLayer->CheckBoxClipping,
        (QWidget*)FormLayer->CheckBoxProtect})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(FormLayer->StatusText(), "");
  // Clicks on the empty list do nothing and break nothing.
  Click(List(), 50, 20);
  FormLayer->AddLayer8();
  FormLayer->DeleteLayer(true);
  FormLayer->AddCustomLayer(0);
  EXPECT_TRUE(platform.messageBox.Calls().empty());
}

TEST_F(LayerPanel, HeaderFollowsTheCurrentLayer) {
  OpenDocument();
  Doc().GetLayer(1)->GetProperties().alpha = 128;
  Doc().GetLayer(1)->GetProperties().mode = 4;
  Start();
  EXPECT_EQ(FormLayer->ComboBoxMode->count(), 6);
  EXPECT_EQ(FormLayer->ComboBoxMode->itemText(1).toStdString(), SjisToUtf8(GetMessageText(120)));
  EXPECT_EQ(FormLayer->ComboBoxMode->itemText(5).toStdString(), "スクリーン");
  EXPECT_EQ(FormLayer->ComboBoxMode->currentIndex(), 4);
  EXPECT_EQ(FormLayer->LabelAlphaValue->text(), "50%");
  EXPECT_FALSE(FormLayer->CheckBoxProtect->isEnabled());  // 8bpp
  EXPECT_TRUE(FormLayer->SpeedButtonRemove->isEnabled());
}

TEST_F(LayerPanel, ModifierClicksOnRows) {
  OpenDocument();
  Start();
  CMangaEngine& e = Doc();

  // Alt on the bottom layer, which has nothing below to clip to.
  Keys(false, false, true);
  Mouse(List(), QEvent::MouseMove, 100, RowY(0));
  EXPECT_EQ(FormLayer->cursorId, TFormLayer::kCursorNo);
  Click(List(), 100, RowY(0));
  EXPECT_FALSE(e.GetLayer(0)->IsClipping());
  EXPECT_EQ(host.undo.GetCount(), 0);

  // Alt on the clipping layer turns clipping off.
  Mouse(List(), QEvent::MouseMove, 100, RowY(3));
  EXPECT_EQ(FormLayer->cursorId, 61);
  Click(List(), 100, RowY(3));
  EXPECT_FALSE(e.GetLayer(3)->IsClipping());
  EXPECT_EQ(LastLabel(), "Clipping");
  EXPECT_EQ(host.undo.GetCount(), 1);

  // Alt+Shift on layer 0: a mask needs a layer below.
  Keys(false, true, true);
  Mouse(List(), QEvent::MouseMove, 100, RowY(0));
  EXPECT_EQ(FormLayer->cursorId, TFormLayer::kCursorNo);
  Click(List(), 100, RowY(0));
  EXPECT_FALSE(e.GetLayer(0)->IsMasking());
  EXPECT_EQ(host.undo.GetCount(), 1);

  // Shift on the current layer's name links nothing.
  Keys(false, true, false);
  Mouse(List(), QEvent::MouseMove, 100, RowY(1));
  EXPECT_EQ(FormLayer->cursorId, TFormLayer::kCursorNo);
  Click(List(), 100, RowY(1));
  EXPECT_EQ(e.GetLayer(1)->GetGroup(), -1);
  EXPECT_EQ(host.undo.GetCount(), 1);
  // On another layer it links it with the current one.
  Mouse(List(), QEvent::MouseMove, 100, RowY(2));
  EXPECT_EQ(FormLayer->cursorId, 64);
  Click(List(), 100, RowY(2));
  EXPECT_NE(e.GetLayer(2)->GetGroup(), -1);
  EXPECT_EQ(LastLabel(), "Link");
  Mouse(List(), QEvent::MouseMove, 101, RowY(2));
  EXPECT_EQ(FormLayer->cursorId, 65);

  // Ctrl selects the layer's pixels, adding with Shift.
  Keys(true, false, false);
  Click(List(), 100, RowY(1));
  Keys(true, true, false);
  Click(List(), 100, RowY(0));
  EXPECT_EQ(host.selections, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
  Mouse(List(), QEvent::MouseMove, 100, RowY(0));
  EXPECT_EQ(FormLayer->cursorId, 22);
  Keys(true, false, false);
  Mouse(List(), QEvent::MouseMove, 101, RowY(0));
  EXPECT_EQ(FormLayer->cursorId, 21);
  Mouse(List(), QEvent::MouseMove, 10, RowY(0));  // over the visibility column
  EXPECT_EQ(FormLayer->cursorId, TFormLayer::kCursorDefault);
  EXPECT_EQ(e.GetCurrentLayerIndex(), 1);
}

TEST_F(LayerPanel, CursorTable) {
  OpenDocument();
  Start();
  CMangaEngine& e = Doc();
  e.GetLayer(1)->GetProperties().masking = 1;  // a mask over the 32bpp layer
  struct TCase {
    bool ctrl, shift, alt;
    int layer, x, cursor;
  } cases[] = {
      {false, false, false, 2, 100, TFormLayer::kCursorDefault},
      {true, false, false, 2, 100, 21},
      {true, true, false, 2, 100, 22},
      {true, true, true, 2, 100, 22},  // Ctrl rules
      {true, false, false, 2, 10, TFormLayer::kCursorDefault},
      {false, true, false, 1, 100, TFormLayer::kCursorNo},  // current
      {false, true, false, 2, 100, 64},
      {false, true, true, 1, 100, 63},                     // masking
      {false, true, true, 3, 100, TFormLayer::kCursorNo},  // clipping
      {false, true, true, 2, 100, 62},
      {false, false, true, 3, 100, 61},
      {false, false, true, 1, 100, TFormLayer::kCursorNo},  // masking
      {false, false, true, 2, 100, 60},
      {false, false, true, 0, 100, TFormLayer::kCursorNo},
  };
  for (const TCase& c : cases) {
    Keys(c.ctrl, c.shift, c.alt);
    Mouse(List(), QEvent::MouseMove, c.x, RowY(c.layer));
    EXPECT_EQ(FormLayer->cursorId, c.cursor) << c.ctrl << c.shift << c.alt << " " << c.layer;
  }
}

TEST_F(LayerPanel, DragsOpacityAndMode) {
  OpenDocument();
  Start();
  CMangaEngine& e = Doc();
  // A drag of 19 pixels moves nothing.
  Mouse(List(), QEvent::MouseButtonPress, 100, RowY(1));
  Mouse(List(), QEvent::MouseMove, 100, RowY(1) - 19, Qt::LeftButton);
  Mouse(List(), QEvent::MouseButtonRelease, 100, RowY(1) - 19);
  EXPECT_EQ(host.undo.GetCount(), 0);
  // Dropped on the top row it goes to the top.
  const int id = e.GetLayer(1)->GetId();
  Mouse(List(), QEvent::MouseButtonPress, 100, RowY(1));
  Mouse(List(), QEvent::MouseMove, 100, RowY(3), Qt::LeftButton);
  Mouse(List(), QEvent::MouseButtonRelease, 100, RowY(3));
  EXPECT_EQ(LastLabel(), "Layer (Insert)");
  EXPECT_EQ(e.GetLayer(3)->GetId(), id);
  host.undo.UndoRedo(0, e, nullptr);
  EXPECT_EQ(e.GetLayer(1)->GetId(), id);
  e.SetCurrentLayer(1);
  const int knobX = 60;
  const int old = int(FormLayer->AlphaBar().ValueAt(knobX));
  e.GetLayer(1)->GetProperties().alpha = uint8_t(old);
  FormLayer->RefreshControls();

  // The knob released where it was still records.
  QWidget* box = FormLayer->PaintBoxAlpha;
  Click(box, knobX, 8);
  EXPECT_EQ(LastLabel(), "Layer Property (Opacity)");
  EXPECT_EQ(e.GetLayer(1)->GetAlpha(), old);
  Mouse(box, QEvent::MouseButtonPress, knobX, 8);
  Mouse(box, QEvent::MouseMove, 0, 8, Qt::LeftButton);
  EXPECT_EQ(FormLayer->LabelAlphaValue->text(), "0%");
  Mouse(box, QEvent::MouseButtonRelease, 0, 8);
  EXPECT_EQ(e.GetLayer(1)->GetAlpha(), 0);

  const int before = host.undo.GetCount();
  FormLayer->ComboBoxMode->activated(2);
  EXPECT_EQ(LastLabel(), "Layer Property (Mode)");
  EXPECT_EQ(e.GetLayer(1)->GetMode(), 2);
  EXPECT_EQ(host.undo.GetCount(), before + 1);

  // The clipping box records, the lock box does not.
  e.SetCurrentLayer(2);
  FormLayer->RefreshControls();
  ASSERT_TRUE(FormLayer->CheckBoxClipping->isEnabled());
  FormLayer->CheckBoxClipping->click();
  EXPECT_TRUE(e.GetLayer(2)->IsClipping());
  EXPECT_EQ(LastLabel(), "Clipping");
  FormLayer->CheckBoxLock->click();
  EXPECT_TRUE(e.GetLayer(2)->IsLocked());
  EXPECT_EQ(host.undo.GetCount(), before + 2);
}

TEST_F(LayerPanel, HoverPreviewNeedsTheOptionAndTimeSinceThePress) {
  OpenDocument();
  Start();
  platform.tick.Set(10000);
  Click(List(), 100, RowY(2));
  Mouse(List(), QEvent::MouseMove, 100, RowY(0));
  EXPECT_EQ(FormLayer->previewIndex, -1);  // the option is off
  host.system.SetLayerPreview(true);
  platform.tick.Advance(399);
  Mouse(List(), QEvent::MouseMove, 101, RowY(0));
  EXPECT_EQ(FormLayer->previewIndex, -1);
  platform.tick.Advance(1);
  Mouse(List(), QEvent::MouseMove, 102, RowY(0));
  EXPECT_EQ(FormLayer->previewIndex, 0);
  EXPECT_TRUE(FormLayer->IsPreviewing());
  // A press while previewing draws the preview again instead of a repaint.
  Click(List(), 100, RowY(0));
  ASSERT_FALSE(host.previews.empty());
  EXPECT_EQ(host.previews.back(), 0);
  // The visibility column ends it.
  Mouse(List(), QEvent::MouseMove, 10, RowY(0));
  EXPECT_EQ(FormLayer->previewIndex, -1);
  const int redraws = host.canvasRedraws;
  FormLayer->ClearPreview();
  EXPECT_EQ(host.canvasRedraws, redraws);  // nothing shown, nothing repainted
}

TEST_F(LayerPanel, MemoryLine) {
  struct TCase {
    int64_t undo;
    const char* text;
  } cases[] = {{1572864, "Undo 1.50MB / Total 3MB"},
               {11429478, "Undo 10MB / Total 12MB"},
               {0, "Undo 0MB / Total 1MB"},
               {1, "Undo 0.00MB / Total 1MB"},
               {0xA00000 - 1, "Undo 10.00MB / Total 11MB"}};
  for (const TCase& c : cases)
    EXPECT_EQ(FormatMemoryLine(c.undo, 1048576, 524288), c.text) << c.undo;
  // A dense layer of the largest canvas is past 32 bits.
  EXPECT_EQ(FormatMemoryLine(0, int64_t(32760) * 32760 * 4, 0), "Undo 0MB / Total 4094MB");
  EXPECT_EQ(FormatPercent(255), "100%");
  EXPECT_EQ(FormatPercent(128), "50%");

  OpenDocument();
  Start();
  FormLayer->UpdateMemoryLine();
  EXPECT_EQ(FormLayer->StatusText().rfind("Undo 0MB / Total ", 0), 0u) << FormLayer->StatusText();
}

TEST_F(LayerPanel, ButtonsAndQuestions) {
  host.doc = std::make_unique<TViewDocument>(128, 128, 200, 200, kLayer1);
  Doc().GetLayer(0)->GetTile1().SetPixel(3, 3, 1);
  Start();
  CMangaEngine& e = Doc();
  e.ClearModified();
  FormLayer->SpeedButtonAdd1->click();
  EXPECT_EQ(e.GetLayerCount(), 2);
  EXPECT_EQ(LastLabel(), "Layer Add (1bpp)");
  EXPECT_FALSE(e.IsModified());
  const std::string name = e.GetLayer(1)->GetNameString();

  // The remove button asks first; Cancel keeps everything.
  platform.messageBox.QueueAnswer(kMessageAnswerCancel);
  FormLayer->SpeedButtonRemove->click();
  ASSERT_EQ(platform.messageBox.Calls().size(), 1u);
  EXPECT_EQ(platform.messageBox.Calls()[0].text, GetMessageText(236) + "\n\n" + name);
  EXPECT_EQ(e.GetLayerCount(), 2);
  EXPECT_EQ(host.undo.GetCount(), 1);
  platform.messageBox.QueueAnswer(kMessageAnswerOk);
  FormLayer->SpeedButtonRemove->click();
  EXPECT_EQ(e.GetLayerCount(), 1);
  EXPECT_EQ(LastLabel(), "Layer (Delete)");
  EXPECT_FALSE(FormLayer->SpeedButtonRemove->isEnabled());

  // Black ink to 8bpp: only the confirmation is asked.
  platform.messageBox.QueueAnswer(kMessageAnswerOk);
  FormLayer->ConvertItemClick();
  ASSERT_TRUE(FormLayer->Convert8bppItem->isEnabled());
  FormLayer->Convert8bppItem->trigger();
  EXPECT_EQ(platform.messageBox.Calls().size(), 3u);
  EXPECT_EQ(platform.messageBox.Calls()[2].text,
            e.GetLayer(0)->GetNameString() + "\n\nを 8bppレイヤーに変換しますか？");
  EXPECT_EQ(e.GetLayer(0)->GetType(), kLayer8);
  EXPECT_EQ(e.GetLayer(0)->GetTile8().GetPixel(3, 3), 255);
  EXPECT_EQ(LastLabel(), "Layer (to 8bpp)");
  // Cancelled, a conversion records nothing.
  platform.messageBox.QueueAnswer(kMessageAnswerCancel);
  FormLayer->Convert32bppItem->trigger();
  EXPECT_EQ(e.GetLayer(0)->GetType(), kLayer8);
  EXPECT_EQ(LastLabel(), "Layer (to 8bpp)");

  // Locked, the menus offer no conversion and no delete, the buttons still add.
  e.GetLayer(0)->GetProperties().locked = 1;
  FormLayer->ConvertItemClick();
  FormLayer->LayerItemClick();
  EXPECT_FALSE(FormLayer->Convert1bppItem->isEnabled());
  EXPECT_FALSE(FormLayer->LayerDeleteItem->isEnabled());
  EXPECT_TRUE(FormLayer->LayerAdd8Item->isEnabled());
}

TEST_F(LayerPanel, Presets) {
  OpenDocument();
  Start();
  CMangaEngine& e = Doc();
  FormLayer->LayerItemClick();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(FormLayer->LayerAddCustomItems[size_t(i)]->text().toStdString(),
              "Undefined" + std::to_string(i));
    EXPECT_FALSE(FormLayer->LayerAddCustomItems[size_t(i)]->isEnabled());
  }

  // Save the 8bpp layer with a horizontal-line screen into the first free slot.
  e.GetLayer(1)->SetHalftone(2, 85, true);
  e.GetLayer(1)->GetProperties().mode = 5;
  std::string status;
  int slotShown = -1;
  TFormCustomLayer::ScriptedShow() = [&](TFormCustomLayer& form) {
    status = form.StatusBar->currentMessage().toStdString();
    slotShown = form.ComboBox->currentIndex();
    form.EditName->setText("tone");
    return 1;
  };
  FormLayer->LayerAddCustomCurrentItem->trigger();
  EXPECT_EQ(slotShown, 0);
  EXPECT_EQ(status, "8bpp 100%  ...");  // no mode word for mode 5
  EXPECT_EQ(FormLayer->presets[0].mode, 0);
  FormLayer->SpeedButtonAddCustomClick();
  FormLayer->PopupMenuCustom->hide();
  EXPECT_EQ(FormLayer->CustomItems[0]->text().toStdString(), "&1 tone");
  EXPECT_TRUE(FormLayer->CustomItems[0]->isEnabled());

  FormLayer->CustomItems[0]->trigger();
  const CMangaLayer& added = *e.GetLayer(2);
  EXPECT_EQ(added.GetType(), kLayer8);
  EXPECT_EQ(added.GetHalftoneType(), 1);
  EXPECT_EQ(added.GetHalftoneLine(), 85);
  EXPECT_EQ(LastLabel(), "Layer Add");

  // The keys go through the settings file and back.
  FormLayer->SaveSettings();
  const std::string file = host.folder + "config.xml";
  ASSERT_TRUE(host.config.Save(file));
  CConfigFile reread;
  ASSERT_TRUE(reread.Load(file));
  CCustomLayer back;
  back.Load(reread, "LayerWindow", 0);
  EXPECT_EQ(back.name, "tone");
  EXPECT_EQ(back.type, 1);
  EXPECT_TRUE(back.halftone);
  EXPECT_EQ(back.halftoneLine, 85);
  int32_t n = 0;
  EXPECT_FALSE(reread.GetNum("LayerWindow", "CustomLayerType1", n));

  // At 256 layers nothing is recorded but the panel is relaid out: its
  // scroll range takes in the layers added behind its back.
  while (e.GetLayerCount() < CMangaEngine::kMaxLayers) AddCanvasLayer(e, kLayer1);
  const int steps = host.undo.GetCount();
  const int range = FormLayer->ScrollBarY->maximum();
  FormLayer->AddCustomLayer(0);
  EXPECT_EQ(host.undo.GetCount(), steps);
  EXPECT_GT(FormLayer->ScrollBarY->maximum(), range);
  FormLayer->AddLayer32();
  EXPECT_EQ(host.undo.GetCount(), steps);
  EXPECT_FALSE(FormLayer->SpeedButtonAdd32->isEnabled());
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// With KV_SHEET_DIR set: pictures of the panel over twelve layers of every
// kind, one with the pointer hovering a row, one with a drag under way.
TEST_F(LayerPanel, Sheet) {
  const char* folder = std::getenv("KV_SHEET_DIR");
  if (folder == nullptr) GTEST_SKIP() << "KV_SHEET_DIR not set";
  host.doc = std::make_unique<TViewDocument>(256, 256, 300, 300, kLayer32);
  CMangaEngine& e = Doc();
  const int kinds[11] = {kLayer8, kLayer1,  kLayer32, kLayer32, kLayerVector, kLayer8,
                         kLayer1, kLayer32, kLayer8,  kLayer32, kLayer1};
  for (int kind : kinds)
    AddCanvasLayer(e, kind).SetName("Layer" + std::to_string(e.GetLayerCount()));
  e.GetLayer(0)->GetTile32().FillAll(0xFFFFFFFF);
  e.GetLayer(2)->GetTile1().FillAll(1);
  e.GetLayer(5)->GetTile8().FillAll(128);
  e.GetLayer(1)->SetHalftone(1, 60, true);
  e.GetLayer(2)->SetColor(0xFFFF0000);
  e.GetLayer(3)->GetProperties().clipping = 1;
  e.GetLayer(4)->GetProperties().masking = 1;
  e.GetLayer(6)->GetProperties().draft = 1;
  e.GetLayer(7)->GetProperties().locked = 1;
  e.GetLayer(9)->GetProperties().visible = 0;
  e.SetCurrentLayer(8);
  e.ToggleLayerLink(10);
  for (int i = 0; i < e.GetLayerCount(); ++i) {
    e.GetLayer(i)->ResizeThumbnails();
    e.GetLayer(i)->UpdateThumbnail();
  }
  Start();
  FormLayer->resize(260, 640);
  FormLayer->FormResize();
  FormLayer->RefreshControls();
  FormLayer->UpdateMemoryLine();
  Mouse(List(), QEvent::MouseMove, 120, RowY(5));
  const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
  FormLayer->grab().save(
      QString::fromStdString(std::string(folder) + "/layer_panel_hover_x" + scale + ".png"));
  Mouse(List(), QEvent::MouseButtonPress, 120, RowY(8));
  Mouse(List(), QEvent::MouseMove, 130, RowY(11), Qt::LeftButton);
  FormLayer->grab().save(
      QString::fromStdString(std::string(folder) + "/layer_panel_drag_x" + scale + ".png"));
  Mouse(List(), QEvent::MouseButtonRelease, 130, RowY(11));
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

TEST_F(LayerPanel, MaskColourAndHomogenizeCommands) {
  OpenDocument();
  Start();
  CMangaLayer* gray = Doc().GetLayer(1);
  // Mask, then Mask again: off; each one step.
  FormLayer->LayerMaskItem->trigger();
  EXPECT_TRUE(gray->IsMasking());
  EXPECT_EQ(LastLabel(), "Mask");
  FormLayer->LayerMaskInverseItem->trigger();
  EXPECT_EQ(gray->GetMaskingType(), 1);
  FormLayer->LayerMaskItem->trigger();
  FormLayer->LayerMaskItem->trigger();
  EXPECT_FALSE(gray->IsMasking());
  EXPECT_EQ(host.undo.GetCount(), 4);

  // Layer colour to foreground: opaque, nothing recorded; and back.
  gray->SetColor(0x20304050);
  FormLayer->EditLayer2ForeItem->trigger();
  EXPECT_EQ(host.control.GetForeColor(), 0xFF304050u);
  EXPECT_EQ(host.undo.GetCount(), 4);
  host.control.SetForeColor(0xFF0000FF);
  FormLayer->EditFore2LayerItem->trigger();
  EXPECT_EQ(gray->GetColor(), 0xFF0000FFu);
  EXPECT_EQ(LastLabel(), "LayerColor");

  // The edit menu on an 8bpp layer: homogenize and the colour items on.
  FormLayer->EditItemClick();
  EXPECT_TRUE(FormLayer->EditHomogenItem->isEnabled());
  EXPECT_TRUE(FormLayer->EditFore2LayerItem->isEnabled());
  EXPECT_TRUE(FormLayer->EditZoomItem->isEnabled());
  Doc().SetCurrentLayer(0);
  FormLayer->EditItemClick();
  EXPECT_FALSE(FormLayer->EditHomogenItem->isEnabled());
  EXPECT_FALSE(FormLayer->EditExtendItem->isEnabled());
  Doc().SetCurrentLayer(1);
  FormLayer->EditItemClick();

  // The homogenize dialog starts at the foreground's density; typed values
  // are held to a byte.
  host.control.SetForeColor(0xFF404040);
  const struct {
    const char* text;
    int value;
  } typed[] = {{"300", 255}, {"abc", 255}, {"0", 0}};
  for (const auto& t : typed) {
    ScriptModalOk("FormHomo", [&](QDialog& d) {
      auto& homo = static_cast<TFormHomo&>(d);
      EXPECT_EQ(homo.EditValue->text().toStdString(), "191");
      EXPECT_EQ(homo.LabelValue->text().toStdString(), "74%");
      homo.EditValue->setText(t.text);
      homo.EditValueKeyUp();
    });
    FormLayer->EditHomogenItem->trigger();
    ASSERT_FALSE(host.edits.empty());
    EXPECT_EQ(host.edits.back(), std::make_pair(int(IPanelHost::kLayerHomogenize), t.value))
        << t.text;
  }
  FormLayer->EditRotateMirrorItem->trigger();
  EXPECT_EQ(host.edits.back().first, int(IPanelHost::kLayerMirror));
}

TEST_F(LayerPanel, HalftoneDialogEditsTheLayerItWasOpenedFor) {
  OpenDocument();
  Start();
  CMangaLayer* gray = Doc().GetLayer(1);
  gray->SetHalftone(2, 45, true);
  Doc().SetCurrentLayer(0);  // another layer is current
  ScriptModalOk("FormLayerHalftone", [&](QDialog& d) {
    auto& form = static_cast<TFormLayerHalftone&>(d);
    EXPECT_TRUE(form.CheckBoxHalftone->isChecked());
    EXPECT_EQ(form.ComboBoxHalftoneLine->currentText().toStdString(), "45");
    EXPECT_EQ(form.ComboBoxHalftoneType->currentText().toStdString(), "横ライン");
    form.ComboBoxHalftoneType->setCurrentIndex(2);
    form.ComboBoxHalftoneTypeSelect();
    EXPECT_EQ(gray->GetHalftoneType(), 3);
    form.ComboBoxHalftoneLine->setEditText("3");
    form.ComboBoxHalftoneLineKeyUp();
    EXPECT_EQ(gray->GetHalftoneLine(), 5);
    form.ComboBoxHalftoneLine->setEditText("x");
    form.ComboBoxHalftoneLineKeyUp();
    EXPECT_EQ(gray->GetHalftoneLine(), 5);
    form.ComboBoxHalftoneLine->setEditText("45");
    form.ComboBoxHalftoneLineKeyUp();
    // Unchecked: a plain ramp, the boxes off.
    form.CheckBoxHalftone->setChecked(false);
    form.CheckBoxHalftoneClick();
    EXPECT_FALSE(form.ComboBoxHalftoneType->isEnabled());
    EXPECT_EQ(gray->GetHalftoneType(), 0);
    const uint32_t mid = form.Sample().GetPixel(110, 34);
    EXPECT_TRUE(mid != 0xFF000000u && mid != 0xFFFFFFFFu);
    form.CheckBoxHalftone->setChecked(true);
    form.CheckBoxHalftoneClick();
  });
  FormLayer->ShowHalftoneProperty(1);
  EXPECT_EQ(LastLabel(), "Layer Property (Halftone)");
  EXPECT_EQ(gray->GetHalftoneType(), 3);
  EXPECT_EQ(gray->GetHalftoneLine(), 45);
  EXPECT_EQ(Doc().GetLayer(0)->GetHalftoneType(), 0);
  // OK with the same values still records, and sets the screen back.
  ScriptModalOk("FormLayerHalftone", {});
  FormLayer->ShowHalftoneProperty(1);
  EXPECT_EQ(host.undo.GetCount(), 2);
  EXPECT_EQ(gray->GetHalftoneType(), 3);
  // Cancel after a live change puts the old values back.
  ScriptModal(
      "FormLayerHalftone",
      [&](QDialog& d) {
        auto& form = static_cast<TFormLayerHalftone&>(d);
        form.ComboBoxHalftoneType->setCurrentIndex(0);
        form.ComboBoxHalftoneTypeSelect();
        EXPECT_EQ(gray->GetHalftoneType(), 1);
      },
      mrCancel);
  FormLayer->ShowHalftoneProperty(1);
  EXPECT_EQ(gray->GetHalftoneType(), 3);
  EXPECT_EQ(host.undo.GetCount(), 2);
}

TEST_F(LayerPanel, PropertyDialogEditsLiveAndCancelPutsTheWholeRecordBack) {
  OpenDocument();
  Start();
  TFormLayerProperty& form = FormLayer->Property();
  std::vector<std::pair<double, double>> centres;
  form.centreView = [&](double x, double y) { centres.push_back({x, y}); };

  // A 32bpp layer: no colour, no halftone, no anti-aliasing choice.
  form.LoadLayer(&Doc(), 0);
  EXPECT_EQ(form.LabelR->text().toStdString(), "R : ---");
  EXPECT_FALSE(form.LabelR->isEnabled());
  EXPECT_FALSE(form.CheckBoxHalftone->isEnabled());
  EXPECT_FALSE(form.CheckBoxHalftone->isChecked());
  EXPECT_FALSE(form.ComboBoxAA->isEnabled());
  const uint32_t before = Doc().GetLayer(0)->GetColor();
  form.PaintBoxClick();  // ignored
  EXPECT_EQ(Doc().GetLayer(0)->GetColor(), before);
  const uint32_t cell = form.ClientImage().GetPixel(TFormLayerProperty::PaintBoxGrad.x + 1,
                                                    TFormLayerProperty::PaintBoxGrad.y + 1);
  EXPECT_TRUE(cell == 0xFFFFFFFFu || cell == 0xFFE0E0E0u);

  // An 8bpp layer, grey colour, horizontal lines at 45, offset.
  CMangaLayer* gray = Doc().GetLayer(1);
  gray->SetColor(0xFF404040);
  gray->SetHalftone(2, 45, true);
  gray->SetOffset(16, 8);
  form.LoadLayer(&Doc(), 1);
  EXPECT_TRUE(form.CheckBoxHalftone->isChecked());
  EXPECT_EQ(form.ComboBoxHalftoneLine->currentText().toStdString(), "45");
  EXPECT_EQ(form.ComboBoxHalftoneType->currentText().toStdString(), "横ライン");
  EXPECT_EQ(form.LabelDensity->text().toStdString(), "[ 74 % ]");
  EXPECT_EQ(form.StatusBar->currentMessage().toStdString(), "ofsx:16 ofsy:8");
  form.Slider().SetValue(0, 128);
  form.Redraw();
  EXPECT_EQ(form.LabelAlpha->text().toStdString(), "50%");
  // A drag in the preview centres the canvas view on the point under it.
  form.PaintBoxPreviewMouse(form.PictureX() + 10, form.PictureY() + 20);
  ASSERT_EQ(centres.size(), 1u);
  const double scale = 256.0 / form.LayerPicture().Width();
  EXPECT_EQ(centres[0].first, std::trunc(10 * scale));
  EXPECT_EQ(centres[0].second, std::trunc(20 * scale));
  gray->SetOffset(0, 0);

  // OK without changes still records the step; a name candidate is taken
  // only on OK.
  const std::string name = gray->GetNameString();
  ScriptModalOk("FormLayerProperty", {});
  FormLayer->OpenLayerProperty(1);
  EXPECT_EQ(LastLabel(), "Layer Property");
  EXPECT_EQ(gray->GetNameString(), name);
  EXPECT_EQ(gray->GetHalftoneType(), 2);
  ScriptModal(
      "FormLayerProperty",
      [&](QDialog&) {
        form.SpeedButtonClick();
        form.LayerItemClick(2);
        EXPECT_EQ(form.EditName->text().toStdString(), "Undefined 3");
        // A live change of the opacity and mode through the controls.
        form.Slider().SetValue(0, 10);
        form.FormMouseUp(0, 0);
        form.ComboBoxMode->setCurrentIndex(1);
        form.ComboBoxModeSelect();
        EXPECT_EQ(gray->GetAlpha(), 10);
        EXPECT_EQ(gray->GetMode(), 1);
      },
      mrCancel);
  const int steps = host.undo.GetCount();
  FormLayer->OpenLayerProperty(1);
  EXPECT_EQ(gray->GetNameString(), name);
  EXPECT_EQ(gray->GetAlpha(), 255);
  EXPECT_EQ(gray->GetMode(), 0);
  EXPECT_EQ(host.undo.GetCount(), steps);
  ScriptModalOk("FormLayerProperty", [&](QDialog&) { form.LayerItemClick(2); });
  FormLayer->OpenLayerProperty(1);
  EXPECT_EQ(gray->GetNameString(), "Undefined 3");
}

// Pictures of the property and halftone dialogs on an offset 8bpp layer,
// for review by eye.
TEST_F(LayerPanel, DialogSheet) {
  const char* folder = std::getenv("KV_SHEET_DIR");
  if (folder == nullptr) GTEST_SKIP() << "KV_SHEET_DIR not set";
  OpenDocument();
  CMangaLayer* gray = Doc().GetLayer(1);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) gray->GetTile8().SetPixel(x, y, uint8_t((x + y) % 256));
  gray->SetColor(0xFF404040);
  gray->SetHalftone(2, 45, true);
  gray->SetOffset(64, 32);
  Start();
  const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
  const auto save = [&](QWidget& w, const char* name) {
    w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + "_x" + scale + ".png"));
  };
  ScriptModal(
      "FormLayerProperty", [&](QDialog& d) { save(d, "layer_property"); }, mrCancel);
  FormLayer->OpenLayerProperty(1);
  ScriptModal(
      "FormLayerHalftone", [&](QDialog& d) { save(d, "layer_halftone"); }, mrCancel);
  FormLayer->ShowHalftoneProperty(1);
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// The property dialog opened for a layer that is not the current one: live
// edits, the one recorded step and Cancel all address that layer, and the
// step gives the whole record back on undo.
TEST_F(LayerPanel, PropertyRoadRecordsOneStepForItsLayerAndUndoesTheWholeRecord) {
  OpenDocument();
  Start();
  CMangaEngine& e = Doc();
  CMangaLayer* gray = e.GetLayer(1);
  gray->SetColor(0xFF102030);
  e.SetCurrentLayer(0);
  const TMangaLayerProp current = e.GetLayer(0)->GetProperties();
  const TMangaLayerProp before = gray->GetProperties();
  TFormLayerProperty& form = FormLayer->Property();
  const auto live = [&](QDialog&) {
    form.SpeedButtonClick();
    form.LayerItemClick(4);
    form.Slider().SetValue(0, 77);
    form.FormMouseUp(0, 0);
    form.ComboBoxMode->setCurrentIndex(2);
    form.ComboBoxModeSelect();
    form.CheckBoxDraft->setChecked(true);
    // A press in the picker's square takes a colour into the layer.
    const NRECT g = TFormLayerProperty::PaintBoxGrad;
    form.FormMouseDown(g.x + 100, g.y + 10);
    form.FormMouseUp(g.x + 100, g.y + 10);
    EXPECT_EQ(gray->GetAlpha(), 77);
    EXPECT_EQ(gray->GetMode(), 2);
    EXPECT_TRUE(gray->IsDraft());
    EXPECT_NE(gray->GetColor(), before.color);
    EXPECT_EQ(gray->GetNameString(), before.name);
    form.CheckBoxHalftone->setChecked(true);
    form.ComboBoxHalftoneType->setCurrentIndex(1);
    form.ComboBoxHalftoneLine->setEditText("45");
  };
  const auto expectBefore = [&](const char* when) {
    const TMangaLayerProp now = gray->GetProperties();
    EXPECT_EQ(now.name, before.name) << when;
    EXPECT_EQ(now.alpha, before.alpha) << when;
    EXPECT_EQ(now.mode, before.mode) << when;
    EXPECT_EQ(now.color, before.color) << when;
    EXPECT_EQ(now.draft, before.draft) << when;
    EXPECT_EQ(now.halftoneType, before.halftoneType) << when;
    EXPECT_EQ(now.halftoneLine, before.halftoneLine) << when;
  };

  // Cancel: the whole record back, nothing recorded.
  ScriptModal("FormLayerProperty", live, mrCancel);
  FormLayer->OpenLayerProperty(1);
  expectBefore("after Cancel");
  EXPECT_EQ(host.undo.GetCount(), 0);

  // OK: one step for layer 1, the dialog's values kept, name and screen
  // applied; the current layer untouched.
  ScriptModalOk("FormLayerProperty", live);
  FormLayer->OpenLayerProperty(1);
  ASSERT_EQ(host.undo.GetCount(), 1);
  EXPECT_EQ(LastLabel(), "Layer Property");
  EXPECT_EQ(gray->GetNameString(), "Undefined 5");
  EXPECT_EQ(gray->GetAlpha(), 77);
  EXPECT_EQ(gray->GetMode(), 2);
  EXPECT_TRUE(gray->IsDraft());
  EXPECT_EQ(gray->GetHalftoneType(), 2);
  EXPECT_EQ(gray->GetHalftoneLine(), 45);
  const uint32_t picked = gray->GetColor();
  const TMangaLayerProp other = e.GetLayer(0)->GetProperties();
  EXPECT_EQ(other.alpha, current.alpha);
  EXPECT_EQ(other.mode, current.mode);
  EXPECT_EQ(other.name, current.name);

  // Undo gives layer 1 its whole record back; redo the dialog's.
  host.undo.UndoRedo(0, e, nullptr);
  expectBefore("after undo");
  host.undo.UndoRedo(1, e, nullptr);
  EXPECT_EQ(gray->GetNameString(), "Undefined 5");
  EXPECT_EQ(gray->GetAlpha(), 77);
  EXPECT_EQ(gray->GetColor(), picked);
}

// The picker shows the nearest colour it has; a drag on the opacity slider
// leaves the layer's own colour as it is.
TEST_F(LayerPanel, OpacityDragKeepsAColourThePickerCannotShow) {
  OpenDocument();
  Start();
  CMangaLayer* gray = Doc().GetLayer(1);
  TFormLayerProperty& form = FormLayer->Property();
  for (uint32_t colour : {0xFF123457u, 0xFF808080u, 0xFFFE0101u}) {
    gray->SetColor(colour);
    form.LoadLayer(&Doc(), 1);
    const NRECT a = TFormLayerProperty::PaintBoxAlpha;
    form.FormMouseDown(a.x + 40, a.y + 5);
    form.FormMouseMove(a.x + 60, a.y + 5, true);
    form.FormMouseUp(a.x + 60, a.y + 5);
    EXPECT_LT(gray->GetAlpha(), 255);
    EXPECT_EQ(gray->GetColor(), colour) << std::hex << colour;
    // A press in the square still takes the colour under it.
    const NRECT g = TFormLayerProperty::PaintBoxGrad;
    form.FormMouseDown(g.x + 127, g.y);
    form.FormMouseUp(g.x + 127, g.y);
    EXPECT_EQ(gray->GetColor(), form.Picker().GetColor());
  }
}

// The dialog's mouse comes through its client area: a press, a drag with the
// button held and the release on the opacity slider set the layer's opacity;
// a move with no button held afterwards changes nothing.
TEST_F(LayerPanel, PropertyClientAreaDragsTheOpacity) {
  OpenDocument();
  Start();
  CMangaLayer* gray = Doc().GetLayer(1);
  TFormLayerProperty& form = FormLayer->Property();
  form.LoadLayer(&Doc(), 1);
  const NRECT a = TFormLayerProperty::PaintBoxAlpha;
  const auto mouse = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF at(a.x + x, a.y + 5);
    QMouseEvent event(type, at, form.Client->mapToGlobal(at), button, held, {});
    QCoreApplication::sendEvent(form.Client, &event);
  };
  ASSERT_EQ(gray->GetAlpha(), 255);
  mouse(QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, 70, Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, 70, Qt::LeftButton, Qt::NoButton);
  // The knob followed the drag to about the middle of the slider.
  const int dragged = gray->GetAlpha();
  EXPECT_GT(dragged, 100);
  EXPECT_LT(dragged, 150);
  mouse(QEvent::MouseMove, 140, Qt::NoButton, Qt::NoButton);
  mouse(QEvent::MouseButtonRelease, 140, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(gray->GetAlpha(), dragged);
}

}  // namespace
}  // namespace gesk
