// The layer panel's mask and colour commands and its edit menu's enabling.
#include "document/LayerPropertyCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "base/MessageText.h"
#include "document/CommandGuard.h"
#include "document/MangaControl.h"
#include "document/MangaLayerProp.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "filters/HalftoneData.h"
#include "image/AllocationLimit.h"
#include "image/Image32.h"
#include "support/DocumentFixture.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

TEST(LayerPropertyCommands, MaskCyclesThroughTypesAndEachStepUndoes) {
  Doc d;
  CMangaUndo undo;
  d.engine.NewCanvas(64, 64, kLayer32);
  CMangaLayer* layer = InsertLayer(d.engine, kLayer8);
  // An inverse mask becomes a plain mask; a second Mask turns masking off.
  layer->GetProperties().masking = 1;
  layer->GetProperties().maskingType = 1;
  EXPECT_EQ(MaskLayerCommand(d.engine, undo, 0), 0x120u);
  EXPECT_TRUE(layer->IsMasking());
  EXPECT_EQ(layer->GetMaskingType(), 0);
  EXPECT_EQ(MaskLayerCommand(d.engine, undo, 0), 0x120u);
  EXPECT_FALSE(layer->IsMasking());
  // Inverse mask on a plain layer.
  EXPECT_EQ(MaskLayerCommand(d.engine, undo, 1), 0x120u);
  EXPECT_TRUE(layer->IsMasking());
  EXPECT_EQ(layer->GetMaskingType(), 1);
  ASSERT_EQ(undo.GetCount(), 3);
  EXPECT_EQ(undo.PeekUndo()->label, "Mask");
  undo.UndoRedo(0, d.engine, nullptr);
  EXPECT_FALSE(layer->IsMasking());
  undo.UndoRedo(0, d.engine, nullptr);
  EXPECT_TRUE(layer->IsMasking());
  EXPECT_EQ(layer->GetMaskingType(), 0);
}

TEST(LayerPropertyCommands, ColourExchanges) {
  Doc d;
  CMangaUndo undo;
  d.engine.NewCanvas(64, 64, kLayer1);
  CMangaLayer* layer = d.engine.GetLayer(0);
  layer->SetColor(0x40123456);
  // Layer colour to foreground: opaque, nothing recorded.
  CMangaControl control;
  ASSERT_TRUE(LayerColorToForeground(d.engine, 0, control));
  EXPECT_EQ(control.GetForeColor(), 0xFF123456u);
  EXPECT_EQ(undo.GetCount(), 0);
  EXPECT_FALSE(LayerColorToForeground(d.engine, 5, control));
  // Foreground to layer colour: recorded, undone.
  EXPECT_EQ(ColorToLayerCommand(d.engine, undo, 0, 0xFF00FF00), 0x121u);
  EXPECT_EQ(layer->GetColor(), 0xFF00FF00u);
  ASSERT_EQ(undo.GetCount(), 1);
  EXPECT_EQ(undo.PeekUndo()->label, "LayerColor");
  undo.UndoRedo(0, d.engine, nullptr);
  EXPECT_EQ(layer->GetColor(), 0x40123456u);
  EXPECT_EQ(ColorToLayerCommand(d.engine, undo, -1, 0xFF00FF00), 0u);
}

TEST(LayerPropertyCommands, ResizeAsksOnlyWhenGrowingAndRecordsOnlyAChange) {
  Doc d;
  CMangaUndo undo;
  testing_doc::LanguageScope english{1};
  d.engine.NewCanvas(100, 100, kLayer8);
  d.engine.GetLayer(0)->GetTile8().SetPixel(10, 10, 255);
  int32_t w = 0, h = 0;
  ResizeLayerTarget(199.5, 99.4, w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 99);
  ResizeLayerTarget(0.2, 1e12, w, h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 32760);
  const std::string question = ResizeLayerQuestion(d.engine, 200, 100);
  EXPECT_EQ(question.rfind(GetMessageText(102) + "\n\n", 0), 0u) << question;
  EXPECT_EQ(question.substr(question.size() - 15), "200 px * 100 px");
  EXPECT_EQ(ResizeLayerQuestion(d.engine, 50, 100), "");
  EXPECT_EQ(ResizeLayerQuestion(d.engine, 100, 100), "");
  EXPECT_FALSE(ResizeLayerCommand(d.engine, undo, 100, 100, nullptr));
  EXPECT_EQ(undo.GetCount(), 0);
  ASSERT_TRUE(ResizeLayerCommand(d.engine, undo, 50, 40, nullptr));
  ASSERT_EQ(undo.GetCount(), 1);
  EXPECT_EQ(undo.PeekUndo()->label, "Layer (Resize)");
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile8().GetPixel(10, 10), 0);  // moved to (5, 4)
  EXPECT_GT(d.engine.GetLayer(0)->GetTile8().GetPixel(5, 4), 0);
  undo.UndoRedo(0, d.engine, nullptr);
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile8().GetPixel(10, 10), 255);
}

TEST(LayerPropertyCommands, HalftoneDialogWorksOnTheLayerItWasOpenedFor) {
  Doc d;
  CMangaUndo undo;
  d.engine.NewCanvas(64, 64, kLayer8);
  CMangaLayer* other = InsertLayer(d.engine, kLayer8);
  d.engine.SetCurrentLayer(1);
  CMangaLayer* layer = d.engine.GetLayer(0);  // not the current layer
  layer->GetTile8().SetPixel(3, 3, 128);
  layer->SetHalftone(2, 45, true);
  const TMangaLayerProp saved = layer->GetProperties();
  THalftoneKept kept;

  // Live: "3" stores 5 lines, letters change nothing.
  EXPECT_TRUE(ApplyHalftoneLive(d.engine, 0, 3, "3", kept));
  EXPECT_EQ(layer->GetHalftoneType(), 3);
  EXPECT_EQ(layer->GetHalftoneLine(), 5);
  EXPECT_FALSE(ApplyHalftoneLive(d.engine, 0, 1, "abc", kept));
  EXPECT_EQ(layer->GetHalftoneType(), 3);
  EXPECT_EQ(other->GetHalftoneType(), 0);
  EXPECT_EQ(HalftoneTypeOf(true, 2), 3);
  EXPECT_EQ(HalftoneTypeOf(false, 2), 0);
  EXPECT_EQ(HalftoneShapeOf(3), 2);
  EXPECT_EQ(HalftoneShapeOf(2), 1);
  EXPECT_EQ(HalftoneShapeOf(7), 0);

  // OK with the saved values: recorded, set back, nothing rebuilt.
  EXPECT_FALSE(FinishHalftoneDialog(d.engine, undo, 0, saved, true, 2, "45", kept));
  ASSERT_EQ(undo.GetCount(), 1);
  EXPECT_EQ(undo.PeekUndo()->label, "Layer Property (Halftone)");
  EXPECT_EQ(layer->GetHalftoneType(), 2);
  EXPECT_EQ(layer->GetHalftoneLine(), 45);
  // Cancel: nothing recorded, the saved values back.
  ApplyHalftoneLive(d.engine, 0, 1, "80", kept);
  EXPECT_FALSE(FinishHalftoneDialog(d.engine, undo, 0, saved, false, 1, "80", kept));
  EXPECT_EQ(undo.GetCount(), 1);
  EXPECT_EQ(layer->GetHalftoneType(), 2);
  // OK with a change: applied to that layer with its screen rebuilt.
  EXPECT_TRUE(FinishHalftoneDialog(d.engine, undo, 0, saved, true, 3, "30", kept));
  EXPECT_EQ(layer->GetHalftoneType(), 3);
  EXPECT_EQ(layer->GetHalftoneLine(), 30);
  EXPECT_EQ(other->GetHalftoneType(), 0);
  EXPECT_EQ(undo.GetCount(), 2);

  // The sample: a plain ramp without a screen, only black and white with one.
  CImage32 sample(220, 69);
  DrawHalftoneSample(*other, sample);
  EXPECT_GE(sample.GetPixel(1, 1) & 0xFF, 250u);
  EXPECT_LT(sample.GetPixel(110, 34) & 0xFF, 200u);
  EXPECT_GT(sample.GetPixel(110, 34) & 0xFF, 50u);
  DrawHalftoneSample(*layer, sample);
  int black = 0;
  for (int y = 1; y < 68; ++y)
    for (int x = 1; x < 219; ++x) {
      const uint32_t p = sample.GetPixel(x, y);
      ASSERT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu) << x << "," << y;
      black += p == 0xFF000000u;
    }
  EXPECT_GT(black, 218 * 67 / 4);
  EXPECT_LT(black, 218 * 67 * 3 / 4);
}

// What the dialogs' OK may change: the layer's properties, its screen, the
// screen's bits and their pyramid, and the history.
std::string ScreenState(CMangaLayer& layer, const CMangaUndo& undo) {
  const TMangaLayerProp& p = layer.GetProperties();
  std::string s = p.name + " alpha " + std::to_string(p.alpha) + " draft " +
                  std::to_string(p.draft) + " halftone " + std::to_string(p.halftoneType) + "/" +
                  std::to_string(p.halftoneLine) + "\nscreen ";
  CHalftoneData& screen = layer.GetHalftone();
  for (int g = 0; g < 256; g += 17)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) s += screen.IsPixelOn(x, y, g) ? '1' : '0';
  s += "\nbits";
  const CImageTile1& bits = layer.GetTile1();
  for (int y = 0; y < bits.Height(); y += 3)
    for (int x = 0; x < bits.Width(); x += 5) s += bits.GetPixel(x, y) ? '1' : '0';
  s += "\npyramid";
  const CLevelTile8* level = layer.GetMipmap1().GetLevel8(1);
  for (int y = 0; level && y < level->Height(); y += 2)
    for (int x = 0; x < level->Width(); x += 2) s += std::to_string(level->GetPixel(x, y)) + " ";
  s += "\nhistory " + std::to_string(undo.GetCount()) + " " + std::to_string(undo.GetPosition());
  if (const TUndoData* u = undo.PeekUndo()) s += " " + u->label;
  return s;
}

// A 300 x 200 page of one 8-bit layer holding a pattern of greys.
CMangaLayer& GreyPage(Doc& d) {
  d.engine.NewCanvas(300, 200, kLayer8);
  CMangaLayer& layer = *d.engine.GetLayer(0);
  for (int y = 10; y < 190; ++y)
    for (int x = 20; x < 280; ++x) layer.GetTile8().SetPixel(x, y, uint8_t(x * y));
  return layer;
}

// Runs `attempt` (after `prepare`, without a limit) with the image buffers
// limited to 0, 1, 2 ... more until it goes through; each refused attempt
// must leave the layer's screen and the history as `before`. The count of
// refusals.
int RefusalsUntilItGoesThrough(CMangaLayer& layer, const CMangaUndo& undo,
                               const std::string& before, const std::function<void()>& prepare,
                               const std::function<bool()>& attempt) {
  int refused = 0;
  for (int64_t allowed = 0; allowed < 5000; ++allowed) {
    prepare();
    bool went = false;
    {
      CImageAllocationLimit limit(allowed);
      went = attempt();
    }
    if (went) return refused;
    ++refused;
    if (ScreenState(layer, undo) != before) {
      ADD_FAILURE() << "refused with " << allowed << " buffers";
      return refused;
    }
  }
  ADD_FAILURE() << "never went through";
  return refused;
}

// The dialogs' OK with a new screen, run as a command while image buffers
// are limited, for every count until it goes through: a refused attempt
// leaves the properties, the screen, its bits and the history as they were.
TEST(LayerPropertyCommands, DialogsWithoutMemoryForTheScreenChangeNothing) {
  const auto property = [](CMangaEngine& doc, CMangaUndo& undo, const TMangaLayerProp& saved) {
    TMangaLayerProp next = doc.GetLayer(0)->GetProperties();
    next.name = "renamed";
    next.draft = 1;
    ApplyLayerProperties(doc, undo, 0, saved, next, 3, 30, "Layer Property");
  };
  const auto halftone = [](CMangaEngine& doc, CMangaUndo& undo, const TMangaLayerProp& saved) {
    THalftoneKept kept;
    FinishHalftoneDialog(doc, undo, 0, saved, true, 1, "40", kept);
  };
  const struct {
    const char* name;
    std::function<void(CMangaEngine&, CMangaUndo&, const TMangaLayerProp&)> ok;
  } dialogs[] = {{"property", property}, {"halftone", halftone}};
  // An 8-bit layer over six tiles, screened, with a step in its history.
  struct Page {
    Doc d;
    CMangaUndo undo;
    CMangaLayer* layer = nullptr;
    TMangaLayerProp saved;
    Page() {
      d.engine.NewCanvas(300, 200, kLayer8);
      layer = d.engine.GetLayer(0);
      for (int y = 10; y < 190; ++y)
        for (int x = 20; x < 280; ++x) layer->GetTile8().SetPixel(x, y, uint8_t(x + y));
      layer->SetHalftone(2, 45, true);
      layer->RefreshAll();
      undo.PushLayerProperty(0, layer->GetProperties(), "earlier");
      saved = layer->GetProperties();
    }
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.name);
    Page spare;
    const std::string before = ScreenState(*spare.layer, spare.undo);
    ASSERT_TRUE(RunDocumentCommand(&spare.d.engine, &spare.undo, nullptr,
                                   [&] { dialog.ok(spare.d.engine, spare.undo, spare.saved); }));
    const std::string done = ScreenState(*spare.layer, spare.undo);
    ASSERT_NE(before, done);
    // Each refused attempt must leave the page as it was for the next.
    Page page;
    int refused = 0;
    for (int64_t allowed = 0;; ++allowed) {
      ASSERT_LT(allowed, 5000) << "never went through";
      bool went = false;
      {
        CImageAllocationLimit limit(allowed);
        went = RunDocumentCommand(&page.d.engine, &page.undo, nullptr,
                                  [&] { dialog.ok(page.d.engine, page.undo, page.saved); });
      }
      const std::string after = ScreenState(*page.layer, page.undo);
      if (went) {
        EXPECT_EQ(after, done) << allowed;
        break;
      }
      ++refused;
      ASSERT_EQ(after, before) << "refused with " << allowed << " buffers";
    }
    EXPECT_GT(refused, 0);
  }
}

// The halftone dialog shows its screens on the layer while it is open. A
// screen shown live that memory refuses changes nothing; Cancel puts the
// screen the dialog opened with back with no memory at all; and an OK
// refused for memory, at any count until it goes through, leaves the layer
// and the history as they were before the dialog opened.
TEST(LayerPropertyCommands, TheHalftoneDialogPutsItsFirstScreenBackWithoutMemory) {
  Doc d;
  CMangaUndo undo;
  CMangaLayer& layer = GreyPage(d);
  layer.SetHalftone(2, 45, true);
  layer.RefreshAll();
  const TMangaLayerProp saved = layer.GetProperties();
  const std::string before = ScreenState(layer, undo);
  THalftoneKept kept;
  // Two screens shown, the second refused.
  const auto shown = [&] {
    ASSERT_TRUE(ApplyHalftoneLive(d.engine, 0, 1, "70", kept));
    const std::string first = ScreenState(layer, undo);
    ASSERT_NE(first, before);
    {
      CImageAllocationLimit limit(0);
      EXPECT_THROW(ApplyHalftoneLive(d.engine, 0, 3, "25", kept), std::bad_alloc);
    }
    ASSERT_EQ(ScreenState(layer, undo), first);
  };
  shown();
  {
    CImageAllocationLimit limit(0);
    EXPECT_FALSE(FinishHalftoneDialog(d.engine, undo, 0, saved, false, 1, "70", kept));
  }
  EXPECT_EQ(ScreenState(layer, undo), before);
  EXPECT_GT(RefusalsUntilItGoesThrough(layer, undo, before, shown,
                                       [&] {
                                         return RunDocumentCommand(&d.engine, &undo, nullptr, [&] {
                                           FinishHalftoneDialog(d.engine, undo, 0, saved, true, 3,
                                                                "30", kept);
                                         });
                                       }),
            0);
  EXPECT_EQ(layer.GetHalftoneType(), 3);
  EXPECT_EQ(layer.GetHalftoneLine(), 30);
  EXPECT_FALSE(kept.held);
}

// A new screen refused for memory, at any count until it goes through,
// leaves the layer's screen, halftone properties and bits as they were:
// from no screen (the bits not sized yet) and from another screen.
TEST(LayerPropertyCommands, ASetHalftoneRefusedForMemoryChangesNothing) {
  for (const int32_t first : {0, 2}) {
    SCOPED_TRACE(first);
    Doc d;
    CMangaUndo undo;
    CMangaLayer& layer = GreyPage(d);
    if (first != 0) {
      layer.SetHalftone(first, 45, true);
      layer.RefreshAll();
    }
    const std::string before = ScreenState(layer, undo);
    EXPECT_GT(RefusalsUntilItGoesThrough(layer, undo, before, [] {},
                                         [&] {
                                           try {
                                             layer.SetHalftone(1, 60, true);
                                             return true;
                                           } catch (const std::bad_alloc&) {
                                             return false;
                                           }
                                         }),
              0);
    EXPECT_EQ(layer.GetHalftoneType(), 1);
    EXPECT_EQ(layer.GetHalftoneLine(), 60);
    EXPECT_EQ(layer.GetTile1().Width(), 300);
  }
}

TEST(LayerPropertyCommands, LayerPictureFitsThePreviewAndOutlinesTheCanvas) {
  Doc d;
  d.engine.NewCanvas(1850, 1000, kLayer32);
  CMangaLayer* layer = InsertLayer(d.engine, kLayer8);
  layer->GetTile8().Resize(925, 500);
  layer->SetOffset(100, 50);
  layer->GetTile8().SetPixel(0, 0, 255);
  CImage32 picture;
  std::string status;
  const NRECT outline = BuildLayerPicture(*layer, d.engine, 185, 216, picture, status);
  EXPECT_EQ(picture.Width(), 185);
  EXPECT_EQ(picture.Height(), 100);
  EXPECT_EQ(outline, NRECT(-20, -10, 370, 200));
  EXPECT_EQ(status, "ofsx:100 ofsy:50");
  // The preview centres it: (185 / 2 - 185 / 2, 216 / 2 - 100 / 2) = (0, 58).
  EXPECT_EQ(216 / 2 - picture.Height() / 2, 58);
  // A layer of the canvas's size at no offset: no outline, no status.
  const NRECT none = BuildLayerPicture(*d.engine.GetLayer(0), d.engine, 185, 216, picture, status);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(status, "");
  const struct {
    uint32_t colour;
    const char* text;
  } densities[] = {{0xFF404040, "[ 74 % ]"},
                   {0xFF808080, "[ 49 % ]"},
                   {0xFF000000, "[ 100 % ]"},
                   {0xFFFFFFFF, "[ 0 % ]"},
                   {0xFFFF0000, ""}};
  for (const auto& c : densities) EXPECT_EQ(GreyDensityText(c.colour), c.text);
}

TEST(LayerPropertyCommands, HomogenizeValueIsHeldToAByte) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"300", 255}, {"abc", 255}, {"0", 0}, {"-4", 0}, {"128", 128}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(HomogenizeValueOf(c.text), c.value) << c.text;
}

TEST(LayerPropertyCommands, EditMenuTable) {
  struct TCase {
    const char* what;
    int32_t kind;
    int32_t selection;  // 0 none, 1 rectangle, 2 free mask
    bool locked, transforming;
    bool mirror, zoom, rotateRight, extend, homogenize, colours;
  } cases[] = {
      {"8bpp", kLayer8, 0, false, false, true, true, true, true, true, true},
      {"1bpp", kLayer1, 0, false, false, true, true, true, true, false, true},
      {"32bpp", kLayer32, 0, false, false, true, true, true, false, false, false},
      {"vector", kLayerVector, 0, false, false, false, true, false, false, false, false},
      {"rectangle", kLayer8, 1, false, false, true, false, false, false, true, true},
      {"free mask", kLayer8, 2, false, false, false, false, false, false, true, true},
      {"locked", kLayer8, 0, true, false, false, false, false, false, false, false},
      {"free transform", kLayer8, 0, false, true, false, false, false, false, false, false},
  };
  for (const TCase& c : cases) {
    Doc d;
    d.engine.NewCanvas(64, 64, kLayer32);
    CMangaLayer* layer = InsertLayer(d.engine, c.kind);
    layer->GetProperties().locked = c.locked ? 1 : 0;
    if (c.selection != 0) {
      d.engine.GetCurrentSelection()->GetMask().SetPixel(3, 3, 255);
      d.engine.GetCurrentSelection()->SetShapeKind(c.selection == 1 ? CMangaSelect::kShapeRect
                                                                    : CMangaSelect::kShapeOther);
    }
    const TEditMenuState s = GetEditMenuState(&d.engine, c.transforming);
    EXPECT_EQ(s.mirror, c.mirror) << c.what;
    EXPECT_EQ(s.upsideDown, c.mirror) << c.what;
    EXPECT_EQ(s.rotate, c.mirror) << c.what;
    EXPECT_EQ(s.zoom, c.zoom) << c.what;
    EXPECT_EQ(s.rotateRight && s.rotateLeft && s.rotate180 && s.rotateByAngle, c.rotateRight)
        << c.what;
    EXPECT_EQ(s.extend && s.shrink, c.extend) << c.what;
    EXPECT_EQ(s.homogenize, c.homogenize) << c.what;
    EXPECT_EQ(s.foreToLayer && s.layerToFore, c.colours) << c.what;
  }
  const TEditMenuState none = GetEditMenuState(nullptr, false);
  EXPECT_FALSE(none.combine || none.zoom || none.homogenize || none.foreToLayer);
}

}  // namespace
}  // namespace gesk
