// The layer panel's pointer rules on one stack that reaches their corners:
// the cursor, what a click records and the hover preview's timing; and the
// memory line at the edges of its two forms.

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/MessageText.h"
#include "document/MangaUndo.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelSurface.h"

namespace gesk {
namespace {

TEST(LayerPanelMemoryLine, EdgesOfTheTwoForms) {
  constexpr int64_t kMB = 1048576;
  struct Case {
    int64_t undo, engine, view;
    const char* text;
  } cases[] = {
      {0xA00000, 0, 0, "Undo 10MB / Total 10MB"},  // 10 MiB on: whole MiB
      {0xA00000 + 1, 0, 0, "Undo 10MB / Total 10MB"},
      {0xA00000 - 1, 0, 0, "Undo 10.00MB / Total 9MB"},  // the total rounds down
      {5242, 0, 0, "Undo 0.00MB / Total 0MB"},           // 0.004999 MiB
      {5243, 0, 0, "Undo 0.01MB / Total 0MB"},           // 0.0050001 MiB
      {20 * kMB - 1, 0, 0, "Undo 19MB / Total 19MB"},
      {1, kMB - 2, 1, "Undo 0.00MB / Total 1MB"},  // the three add up first
      // each past 32 bits, and their sum
      {0x17FFFFFFDLL, 0x17FFFFFFDLL, 0x17FFFFFFDLL, "Undo 6143MB / Total 18431MB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatMemoryLine(c.undo, c.engine, c.view), c.text) << c.undo;
}

void Mouse(QWidget* w, QEvent::Type type, int x, int y) {
  const QPointF p(x, y);
  QMouseEvent event(
      type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
      Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}

class CPointerHost : public CFakePanelHost {
 public:
  void RefreshPanels(uint32_t flags) override {
    if (FormLayer == nullptr) return;
    if (flags & RF_LAYER_LIST) {
      FormLayer->RedrawList();
      FormLayer->RefreshControls();
    }
    if (flags & RF_LAYER_LAYOUT) {
      FormLayer->FormResize();
      FormLayer->RefreshControls();
    }
  }
  void SelectLayerPixels(int index, bool add) override { selections.push_back({index, add}); }
  std::vector<std::pair<int, bool>> selections;
};

constexpr int kNo = TFormLayer::kCursorNo, kDefault = TFormLayer::kCursorDefault;
constexpr int kPlain = 0, kCtrl = 1, kShift = 2, kAlt = 4;

// Bottom up:
//   0  32 bpp, clipping with nothing below (a file may hold that)
//   1  8 bpp, current; it may not clip, the only layer below clips
//   2  vector, masking
//   3  1 bpp, linked with 4
//   4  32 bpp, clipping, linked with 3
class LayerPanelPointer : public ::testing::Test {
 protected:
  LayerPanelPointer() {
    host.folder = dir.Path().string() + "/";
    GetLanguageOption()->languageIndex = 1;
    host.doc = std::make_unique<TViewDocument>(64, 64, 300, 300, kLayer32);
    CMangaEngine& e = Doc();
    for (int kind : {kLayer8, kLayerVector, kLayer1, kLayer32}) AddCanvasLayer(e, kind);
    e.GetLayer(0)->GetProperties().clipping = 1;
    e.GetLayer(2)->GetProperties().masking = 1;
    e.GetLayer(4)->GetProperties().clipping = 1;
    e.SetCurrentLayer(3);
    e.ToggleLayerLink(4);
    e.SetCurrentLayer(1);
    SetPanelHost(&host);
    CreatePanelForms();
    FormLayer->resize(240, 400);
    FormLayer->FormResize();
    FormLayer->RefreshControls();
  }
  ~LayerPanelPointer() override {
    Keys(kPlain);
    DestroyPanelForms();
    SetPanelHost(nullptr);
    GetLanguageOption()->languageIndex = 0;
  }
  CMangaEngine& Doc() { return host.doc->engine; }
  void Keys(int keys) {
    platform.keys.SetKeyDown(VK_CONTROL, keys & kCtrl);
    platform.keys.SetKeyDown(VK_SHIFT, keys & kShift);
    platform.keys.SetKeyDown(VK_MENU, keys & kAlt);
  }
  int RowY(int i) { return 40 * (Doc().GetLayerCount() - 1 - i) + 20; }
  void Move(int x, int layer) { Mouse(FormLayer->Client, QEvent::MouseMove, x, RowY(layer)); }
  void Click(int x, int layer) {
    Mouse(FormLayer->Client, QEvent::MouseButtonPress, x, RowY(layer));
    Mouse(FormLayer->Client, QEvent::MouseButtonRelease, x, RowY(layer));
  }

  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  TempDir dir;
  CQtTestApp app;
  CPointerHost host;
};

TEST_F(LayerPanelPointer, CursorOverEachRow) {
  ASSERT_NE(Doc().GetLayer(3)->GetGroup(), -1);
  ASSERT_EQ(Doc().GetLayer(4)->GetGroup(), Doc().GetLayer(3)->GetGroup());
  struct Case {
    int keys, x;
    int cursors[5];  // over layers 0 to 4
  } cases[] = {
      {kPlain, 100, {kDefault, kDefault, kDefault, kDefault, kDefault}},
      {kCtrl, 100, {21, 21, kNo, 21, 21}},
      {kCtrl | kShift, 100, {22, 22, kNo, 22, 22}},
      {kCtrl | kAlt, 100, {21, 21, kNo, 21, 21}},  // Ctrl rules alone
      {kCtrl, 30, {21, 21, kNo, 21, 21}},          // the link column counts
      {kCtrl, 19, {kDefault, kDefault, kDefault, kDefault, kDefault}},
      {kShift, 100, {64, kNo, 64, 65, 65}},
      {kAlt | kShift, 100, {kNo, 62, 63, 62, kNo}},
      {kAlt, 100, {61, kNo, kNo, 60, 61}},
      {kAlt, 10, {kDefault, kDefault, kDefault, kDefault, kDefault}},
  };
  for (const Case& c : cases) {
    Keys(c.keys);
    for (int i = 0; i < 5; ++i) {
      Move(c.x, i);
      EXPECT_EQ(FormLayer->cursorId, c.cursors[i])
          << "keys " << c.keys << " x " << c.x << " layer " << i;
    }
  }
}

TEST_F(LayerPanelPointer, ClickOnANameRecordsOneStep) {
  enum Change { kNone, kClipping, kMasking, kLinked, kCurrent, kSelected };
  struct Case {
    int keys, layer;
    const char* label;
    Change change;
  } cases[] = {
      {kAlt, 0, "Clipping", kClipping},  // clipping off
      {kAlt, 1, "", kNone},              // may not clip
      {kAlt, 2, "", kNone},              // a mask
      {kAlt, 3, "Clipping", kClipping},  // clipping on
      {kAlt | kShift, 2, "Mask", kMasking},
      {kAlt | kShift, 3, "Mask", kMasking},
      {kAlt | kShift, 4, "", kNone},  // clips
      {kShift, 1, "", kNone},         // the current layer
      {kShift, 0, "Link", kLinked},
      {kCtrl | kAlt, 4, "", kSelected},
      {kCtrl | kShift, 2, "", kSelected},
      {kPlain, 4, "", kCurrent},
  };
  for (const Case& c : cases) {
    CMangaEngine& e = Doc();
    const CMangaLayer& layer = *e.GetLayer(c.layer);
    const bool clipping = layer.IsClipping(), masking = layer.IsMasking();
    const int group = layer.GetGroup();
    host.undo.Clear();
    host.selections.clear();
    Keys(c.keys);
    Click(100, c.layer);
    const std::string what = "keys " + std::to_string(c.keys) + " layer " + std::to_string(c.layer);
    const TUndoData* step = host.undo.PeekUndo();
    EXPECT_EQ(step ? step->label : "", c.label) << what;
    EXPECT_EQ(host.undo.GetCount(), *c.label ? 1 : 0) << what;
    EXPECT_EQ(layer.IsClipping(), c.change == kClipping ? !clipping : clipping) << what;
    EXPECT_EQ(layer.IsMasking(), c.change == kMasking ? !masking : masking) << what;
    EXPECT_EQ(layer.GetGroup() != group, c.change == kLinked) << what;
    EXPECT_EQ(e.GetCurrentLayerIndex(), c.change == kCurrent ? c.layer : 1) << what;
    const std::vector<std::pair<int, bool>> selected{{c.layer, (c.keys & kShift) != 0}};
    EXPECT_EQ(host.selections, c.change == kSelected ? selected : decltype(selected){}) << what;
    // The step taken back leaves the stack as it was.
    host.undo.UndoRedo(0, e, nullptr);
    e.SetCurrentLayer(1);
    EXPECT_EQ(layer.IsClipping(), clipping) << what;
    EXPECT_EQ(layer.IsMasking(), masking) << what;
  }
}

// The preview follows the pointer over the name area 400 ms after a press;
// an indented (clipping or masking) row's preview starts at x 40.
TEST_F(LayerPanelPointer, HoverPreviewSteps) {
  host.system.SetLayerPreview(true);
  platform.tick.Set(100000);
  Click(100, 1);
  struct Step {
    uint32_t sincePress;
    int x, layer;
    int preview;
  } steps[] = {
      {399, 100, 0, -1},                    // too soon
      {400, 100, 0, 0},  {900, 100, 0, 0},  // the same row
      {900, 20, 3, 3},                      // at 20 on a plain row
      {900, 30, 2, -1},                     // short of 40 on a masking row ends it
      {900, 20, 3, 3},   {900, 39, 4, -1},  // and on a clipping row
      {900, 40, 4, 4},   {900, 19, 3, -1},  // the visibility column ends it
  };
  for (const Step& s : steps) {
    platform.tick.Set(100000 + s.sincePress);
    Move(s.x, s.layer);
    EXPECT_EQ(FormLayer->previewIndex, s.preview) << s.sincePress << " " << s.x << " " << s.layer;
  }
  // With the option off the preview stays as it is.
  Move(100, 0);
  ASSERT_EQ(FormLayer->previewIndex, 0);
  host.system.SetLayerPreview(false);
  Move(100, 3);
  EXPECT_EQ(FormLayer->previewIndex, 0);
  Move(10, 3);
  EXPECT_EQ(FormLayer->previewIndex, 0);
}

}  // namespace
}  // namespace gesk
