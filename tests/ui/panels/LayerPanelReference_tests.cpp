// The layer panel's pointer rules against a plain rewrite of them, over
// random stacks (clipping, masking and linked layers of every kind) and
// random modifier keys: the cursor, what a click records, the hover
// preview's timing; and the memory line over random byte counts.

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/MessageText.h"
#include "document/MangaUndo.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelSurface.h"

namespace gesk {
namespace {

std::string MemoryLineReference(int64_t u, int64_t e, int64_t v) {
  constexpr int64_t kMB = 1048576;
  char undo[64];
  // Both bounds are exclusive: 0 prints as "0MB", 10485759 as "10.00MB" and 10485760 as "10MB".
  // The whole form truncates, while the two-decimal form rounds.
  if (u > 0 && u < 0xA00000)
    std::snprintf(undo, sizeof undo, "%.2fMB", double(u) / double(kMB));
  else
    std::snprintf(undo, sizeof undo, "%lldMB", static_cast<long long>(u / kMB));
  return std::string("Undo ") + undo + " / Total " + std::to_string((u + e + v) / kMB) + "MB";
}

TEST(MemoryLineReference, OverRandomByteCounts) {
  refrandom::Rng r(3810);
  auto bytes = [&r]() -> int64_t {
    switch (r.Int(0, 4)) {
      case 0:
        return r.Int(0, 3);
      case 1:
        // Gives 10485757 to 10485763, which straddles the switch between the two forms.
        return 0xA00000 + r.Int(-3, 3);
      case 2:
        // The closing + 2 shifts the offset to 0 to 4, so a zero multiplier cannot give a negative
        // byte count.
        return int64_t(r.Int(0, 20)) * 1048576 + r.Int(-2, 2) + 2;
      case 3:
        // The cast comes before the product, so the multiplication is done in 64 bits; the largest
        // result is 8589934588.
        return int64_t(r.Int(0, 0x7FFFFFFF)) * r.Int(1, 4);  // past 32 bits
      default:
        return r.Int(0, 0x3FFFFFF);
    }
  };
  for (int c = 0; c < refrandom::Cases(20000); ++c) {
    const int64_t u = bytes(), e = bytes(), v = bytes();
    ASSERT_EQ(FormatMemoryLine(u, e, v), MemoryLineReference(u, e, v)) << u << " " << e << " " << v;
  }
}

// The event carries no modifiers, so Ctrl, Shift and Alt reach the panel only through the
// platform's key state. Moves are sent with the left button held. sendEvent returns after
// delivery, so results can be checked at once.
void Mouse(QWidget* w, QEvent::Type type, int x, int y) {
  const QPointF p(x, y);
  QMouseEvent event(
      type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
      Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}

class CRefHost : public CFakePanelHost {
 public:
  void RefreshPanels(uint32_t flags) override {
    // A refresh may arrive while no panel exists; it is then dropped.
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
  // Records the request without selecting anything, so a test can check both the layer and the add
  // flag.
  void SelectLayerPixels(int index, bool add) override { selections.push_back({index, add}); }
  std::vector<std::pair<int, bool>> selections;
};

class LayerPanelReference : public ::testing::Test {
 protected:
  LayerPanelReference() {
    host.folder = dir.Path().string() + "/";
    GetLanguageOption()->languageIndex = 1;
  }
  ~LayerPanelReference() override {
    // The forms go first, while the host and the application object, which are members, are still
    // alive. The language index is global and must be put back for later tests.
    DestroyPanelForms();
    SetPanelHost(nullptr);
    GetLanguageOption()->languageIndex = 0;
  }
  // 2..6 layers of random kinds; clipping and masking flags only where the
  // document allows them, some linked layers, a random current layer.
  void RandomDocument(refrandom::Rng& r) {
    host.doc = std::make_unique<TViewDocument>(64, 64, 300, 300, r.Int(0, 2));
    CMangaEngine& e = host.doc->engine;
    const int n = r.Int(2, 6);
    while (e.GetLayerCount() < n) AddCanvasLayer(e, r.Int(0, 3));
    // A file may hold a clipping layer with nothing to clip to.
    if (r.Chance(0.2)) e.GetLayer(0)->GetProperties().clipping = 1;
    // Runs bottom up, so each permission is asked with the flags below already set. The else keeps
    // a layer from receiving both flags.
    for (int i = 1; i < n; ++i) {
      if (r.Chance(0.3) && e.CanClipLayer(i))
        e.GetLayer(i)->GetProperties().clipping = 1;
      else if (r.Chance(0.3) && e.CanMaskLayer(i))
        e.GetLayer(i)->GetProperties().masking = 1;
    }
    // Linking works relative to the current layer, so one is chosen first. The second choice below
    // lets the current layer fall outside the linked ones.
    e.SetCurrentLayer(r.Int(0, n - 1));
    for (int i = 0; i < n; ++i)
      if (r.Chance(0.3)) e.ToggleLayerLink(i);
    e.SetCurrentLayer(r.Int(0, n - 1));
  }
  void Keys(bool ctrl, bool shift, bool alt) {
    platform.keys.SetKeyDown(VK_CONTROL, ctrl);
    platform.keys.SetKeyDown(VK_SHIFT, shift);
    platform.keys.SetKeyDown(VK_MENU, alt);
  }
  // Rows are 40 pixels high with the top layer first: of four layers, layer 3 is at y 20 and layer
  // 0 at y 140.
  int RowY(int i) { return 40 * (host.doc->engine.GetLayerCount() - 1 - i) + 20; }

  CHeadlessPlatform platform;
  // Built from platform, so it must be declared after it.
  CPlatformScope scope{platform.Services()};
  TempDir dir;
  CQtTestApp app;
  CRefHost host;
};

int CursorReference(const CMangaEngine& e, int i, int x, bool ctrl, bool shift, bool alt) {
  const CMangaLayer& l = *e.GetLayer(i);
  if (x < 20) return TFormLayer::kCursorDefault;
  // Ctrl is tested before the other keys, so Alt changes nothing here and Shift only turns 21 into
  // 22.
  if (ctrl) return l.GetType() == kLayerVector ? TFormLayer::kCursorNo : shift ? 22 : 21;
  if (shift && !alt) {
    if (i == e.GetCurrentLayerIndex()) return TFormLayer::kCursorNo;
    return l.GetGroup() == -1 ? 64 : 65;
  }
  if (shift && alt) {
    if (l.IsMasking()) return 63;
    if (l.IsClipping()) return TFormLayer::kCursorNo;
    return e.CanMaskLayer(i) ? 62 : TFormLayer::kCursorNo;
  }
  if (alt) {
    // An existing flag is tested before the permission, so a bottom layer that clips gives 61 even
    // with nothing below it.
    if (l.IsClipping()) return 61;
    if (l.IsMasking()) return TFormLayer::kCursorNo;
    return e.CanClipLayer(i) ? 60 : TFormLayer::kCursorNo;
  }
  return TFormLayer::kCursorDefault;
}

TEST_F(LayerPanelReference, CursorsAndClicksOverRandomStacks) {
  refrandom::Rng r(3811);
  SetPanelHost(&host);
  CreatePanelForms();
  FormLayer->resize(240, 400);
  for (int c = 0; c < refrandom::Cases(300); ++c) {
    RandomDocument(r);
    // The panel and host outlive each case, so old steps and selections must go for the counts
    // below to mean this click alone.
    host.undo.Clear();
    host.selections.clear();
    FormLayer->FormResize();
    FormLayer->RefreshControls();
    CMangaEngine& e = host.doc->engine;
    const int i = r.Int(0, e.GetLayerCount() - 1);
    const bool ctrl = r.Chance(0.3), shift = r.Chance(0.5), alt = r.Chance(0.5);
    const int x = r.Chance(0.2) ? r.Int(20, 39) : r.Int(80, 150);
    Keys(ctrl, shift, alt);
    Mouse(FormLayer->Client, QEvent::MouseMove, x, RowY(i));
    ASSERT_EQ(FormLayer->cursorId, CursorReference(e, i, x, ctrl, shift, alt))
        << c << " ctrl " << ctrl << " shift " << shift << " alt " << alt << " layer " << i;
    // Columns 20 to 39 are checked for the cursor only; the click rules below are those of the
    // name area.
    if (x < 80) continue;

    // A click on the name area.
    const int cur = e.GetCurrentLayerIndex();
    // Copied before the click, since the click may toggle these very values.
    const bool clipping = e.GetLayer(i)->IsClipping(), masking = e.GetLayer(i)->IsMasking();
    const int group = e.GetLayer(i)->GetGroup();
    std::string label;
    if (ctrl) {
    } else if (alt && !shift && !masking && (e.CanClipLayer(i) || clipping)) {
      label = "Clipping";
    } else if (alt && shift && !clipping && (e.CanMaskLayer(i) || masking)) {
      label = "Mask";
    } else if (shift && !alt && i != cur) {
      label = "Link";
    }
    Mouse(FormLayer->Client, QEvent::MouseButtonPress, x, RowY(i));
    Mouse(FormLayer->Client, QEvent::MouseButtonRelease, x, RowY(i));
    const TUndoData* step = host.undo.PeekUndo();
    EXPECT_EQ(step ? step->label : "", label)
        << c << " ctrl " << ctrl << " shift " << shift << " alt " << alt << " layer " << i;
    EXPECT_EQ(host.undo.GetCount(), label.empty() ? 0 : 1) << c;
    EXPECT_EQ(e.GetLayer(i)->IsClipping(), label == "Clipping" ? !clipping : clipping) << c;
    EXPECT_EQ(e.GetLayer(i)->IsMasking(), label == "Mask" ? !masking : masking) << c;
    if (label == "Link") {
      // A link click may join or leave a group, so only the change is checked, not the new number.
      EXPECT_NE(e.GetLayer(i)->GetGroup(), group) << c;
    }
    const bool plain = !ctrl && !shift && !alt;
    EXPECT_EQ(e.GetCurrentLayerIndex(), plain ? i : cur) << c;
    // Must stop the test on failure, because the next check reads element 0.
    ASSERT_EQ(host.selections.size(), ctrl ? 1u : 0u) << c;
    if (ctrl) {
      EXPECT_EQ(host.selections[0], std::make_pair(i, shift)) << c;
    }
  }
  Keys(false, false, false);
}

TEST_F(LayerPanelReference, HoverPreviewTimingOverRandomMoves) {
  refrandom::Rng r(3812);
  SetPanelHost(&host);
  CreatePanelForms();
  FormLayer->resize(240, 400);
  RandomDocument(r);
  FormLayer->FormResize();
  FormLayer->RefreshControls();
  CMangaEngine& e = host.doc->engine;
  platform.tick.Set(100000);
  // Until the first press the model counts time from 0, so it expects the panel to start from the
  // same value.
  uint32_t lastPress = 0;
  for (int c = 0; c < refrandom::Cases(300); ++c) {
    const bool option = r.Chance(0.7);
    host.system.SetLayerPreview(option);
    if (r.Chance(0.3)) {
      const int y = RowY(r.Int(0, e.GetLayerCount() - 1));
      Mouse(FormLayer->Client, QEvent::MouseButtonPress, 100, y);
      Mouse(FormLayer->Client, QEvent::MouseButtonRelease, 100, y);
      lastPress = platform.tick.GetTickMs();
    }
    const int pick = r.Int(0, 4);
    // Three picks in five land on 398, 399 or 400 ms, around the threshold; the others spread over
    // 0 to 2000.
    platform.tick.Set(lastPress + uint32_t(pick < 3 ? 398 + pick : r.Int(0, 2000)));
    const uint32_t sincePress = platform.tick.GetTickMs() - lastPress;
    const int i = r.Int(0, e.GetLayerCount() - 1);
    const int x = r.Chance(0.2) ? r.Int(0, 19) : r.Chance(0.2) ? r.Int(20, 39) : r.Int(40, 150);
    // Past the icon columns; a masking row is indented like a clipping one,
    // so its visibility cell ends the preview too.
    const bool indented = e.GetLayer(i)->IsClipping() || e.GetLayer(i)->IsMasking();
    const bool R = x >= (indented ? 40 : 20);
    // Read after any press and just before the move, so the prediction starts from the panel's
    // real state.
    const int P = FormLayer->previewIndex;
    int want = P;
    if (option) {
      // With row 2 previewed, a move over row 4's name area keeps 2 at 399 ms and gives 4 at 400
      // ms. Leaving that area ends the preview at once, whatever the time. With the option off
      // nothing changes.
      if (R || P == -1)
        want = R && i != P && sincePress >= 400 ? i : P;
      else
        want = -1;
    }
    Mouse(FormLayer->Client, QEvent::MouseMove, x, RowY(i));
    ASSERT_EQ(FormLayer->previewIndex, want) << c << " x " << x << " layer " << i;
  }
}

}  // namespace
}  // namespace gesk
