/*
 * Checks CMangaEngine and the CMangaCore behaviour reached through it: creating documents,
 * choosing layers, picking colours, sizing the preview and keeping the before-edit copies in step.
 * The tests change pixels directly in a layer or mask and then call a notification, which brings
 * the copies, pyramids, change marks and dirty rect up to date. Layer rects are given in layer
 * coordinates and reach the dirty rect in canvas coordinates. Several tests run without a current
 * layer or selection, where the calls must do no more than empty the copies.
 */
#include "document/MangaEngine.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaSystem.h"
#include "document/VectorLayerView.h"

namespace gesk {
namespace {

// The system is declared first because the engine is built with its address; it also outlives the
// engine, since members are destroyed in reverse order.
struct Doc {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
};

// A document of n canvas-sized 32-bit layers.
void MakeLayers(CMangaEngine& e, int w, int h, int n) {
  // NewCanvas supplies layer 0. The others go straight into the list, so their document and size
  // are set by hand, and the layer id counter stays at 1.
  e.NewCanvas(w, h, kLayer32);
  for (int i = 1; i < n; ++i) {
    CMangaLayer* layer = e.GetLayers().Add();
    layer->SetDocument(&e);
    layer->GetTile32().Resize(w, h);
  }
  e.SetCurrentLayer(0);
}

// Sets the global language index for one scope and puts the old one back on exit, even when an
// ASSERT returns early, so later tests see the language they started with.
class LanguageScope {
 public:
  explicit LanguageScope(int language) : saved_(GetLanguageOption()->languageIndex) {
    GetLanguageOption()->languageIndex = language;
  }
  ~LanguageScope() { GetLanguageOption()->languageIndex = saved_; }

 private:
  int saved_;
};

TEST(CMangaEngine, NewCanvasMakesOneNamedLayer) {
  struct Case {
    int language;
    const char* name;  // UTF-8
  };
  for (const Case& c : {Case{1, "Layer1"}, Case{0, "レイヤー1"}}) {
    LanguageScope language(c.language);
    Doc d;
    ASSERT_TRUE(d.engine.NewCanvas(800, 600, kLayer32));
    ASSERT_EQ(d.engine.GetLayerCount(), 1);
    const CMangaLayer& layer = *d.engine.GetLayer(0);
    // Layer names are stored in Shift-JIS, so the UTF-8 literal is converted before comparing.
    EXPECT_EQ(layer.GetNameString(), Utf8ToSjis(c.name));
    EXPECT_EQ(layer.GetId(), 1);
    EXPECT_EQ(layer.GetType(), kLayer32);
    EXPECT_EQ(layer.GetWidth(), 800);
    EXPECT_EQ(layer.GetHeight(), 600);
    EXPECT_EQ(layer.GetDocument(), &d.engine);
    EXPECT_EQ(d.engine.GetLayerIdCounter(), 1);
    EXPECT_EQ(d.engine.GetCurrentLayerIndex(), 0);
    // The preview is a quarter of the canvas here: 800 / 4 = 200 and 600 / 4 = 150.
    EXPECT_EQ(d.engine.GetWorkImage2().Width(), 200);
    EXPECT_EQ(d.engine.GetWorkImage2().Height(), 150);
    ASSERT_EQ(d.engine.GetSelectionCount(), 1);
    EXPECT_EQ(d.engine.GetCurrentSelection()->GetMask().Width(), 800);
    EXPECT_FALSE(d.engine.GetCurrentSelection()->GetMask().HasAnyTile());
    EXPECT_EQ(d.engine.GetBeforeEditImage32().Width(), 800);
    EXPECT_EQ(d.engine.GetEffectImage8().Height(), 600);
  }
}

TEST(CMangaEngine, LayerIdsStartAgainWithEachNewCanvas) {
  Doc d;
  d.engine.NewCanvas(10, 10, kLayer8);
  EXPECT_EQ(d.engine.NextLayerId(), 2);
  d.engine.NewCanvas(10, 10, kLayer1);
  EXPECT_EQ(d.engine.GetLayer(0)->GetId(), 1);
  EXPECT_EQ(d.engine.GetLayerIdCounter(), 1);
}

TEST(CMangaCore, RepairsResolutionAndCanvasSize) {
  Doc d;
  EXPECT_EQ(d.engine.GetDpi(), 600);
  // Zero and negative resolutions fall back to 600; positive ones are kept, even 1.
  for (auto [given, stored] : {std::pair{0, 600}, {-5, 600}, {1, 1}, {350, 350}}) {
    d.engine.SetDpi(given);
    EXPECT_EQ(d.engine.GetDpi(), stored) << given;
  }
  struct Case {
    int w, h, cw, ch;
  };
  // Each side is clamped to 1..32760 on its own, so one bad side leaves the other as given.
  for (Case c : {Case{0, 40000, 1, 32760}, Case{32760, 32761, 32760, 32760}, Case{-7, 5, 1, 5}}) {
    int w = c.w, h = c.h;
    ClampCanvasSize(w, h);
    EXPECT_EQ(w, c.cw);
    EXPECT_EQ(h, c.ch);
  }
}

TEST(CMangaEngine, CopyStructureTakesSizeCounterAndEmptyItems) {
  Doc src, dst;
  MakeLayers(src.engine, 300, 200, 5);
  int32_t index;
  src.engine.AddSelection(index);
  src.engine.SetName("/tmp/page.kvx");
  src.engine.SetDpi(350);
  src.engine.GetLayer(2)->GetTile32().SetPixel(1, 1, 0xFF123456);
  // The counter goes from 1 to 5, which is why the copy's next id is 6. That it equals the layer
  // count plus one is a coincidence.
  for (int i = 0; i < 4; ++i) src.engine.NextLayerId();

  // Layers and selections arrive as empty items owned by the copy: their document pointer must be
  // the new engine, and the pixel set in layer 2 must not come along.
  dst.engine.CopyStructure(src.engine);
  EXPECT_EQ(dst.engine.GetWidth(), 300);
  EXPECT_EQ(dst.engine.GetHeight(), 200);
  EXPECT_EQ(dst.engine.GetDpi(), 350);
  EXPECT_EQ(dst.engine.GetName(), "/tmp/page.kvx");
  ASSERT_EQ(dst.engine.GetLayerCount(), 5);
  ASSERT_EQ(dst.engine.GetSelectionCount(), 2);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(dst.engine.GetLayer(i)->GetDocument(), &dst.engine);
    EXPECT_FALSE(dst.engine.GetLayer(i)->GetTile32().HasAnyTile());
  }
  EXPECT_EQ(dst.engine.GetSelection(1)->GetDocument(), &dst.engine);
  // Layers made later in the copy continue the source's numbering.
  EXPECT_EQ(dst.engine.NextLayerId(), 6);
}

TEST(CMangaEngine, SetCurrentLayerClampsTheIndex) {
  Doc d;
  d.engine.SetCurrentLayer(2);  // no layer: nothing happens
  EXPECT_EQ(d.engine.GetCurrentLayerIndex(), -1);
  MakeLayers(d.engine, 20, 20, 3);
  // A negative index goes to the first layer and one past the end to the last. The flag count
  // shows that the previous layer loses its flag when another becomes current.
  for (auto [given, current] : {std::pair{-3, 0}, {7, 2}, {1, 1}}) {
    d.engine.SetCurrentLayer(given);
    EXPECT_EQ(d.engine.GetCurrentLayerIndex(), current) << given;
    EXPECT_EQ(d.engine.GetLayers().CountFlagged(), 1);
  }
}

TEST(CMangaEngine, LeavingAChangedLayerRecountsItsHistograms) {
  Doc d;
  MakeLayers(d.engine, 20, 20, 2);
  CMangaLayer& layer = *d.engine.GetLayer(0);
  layer.GetTile32().SetPixel(3, 3, 0xFF000000);
  layer.MarkChanged();
  // Leaving the layer is what triggers the recount; MarkChanged by itself just records that one is
  // due.
  d.engine.SetCurrentLayer(1);
  EXPECT_FALSE(layer.IsChanged());
  // The black pixel has red 0, so it falls in bin 0. The count is 1 and not 400 because the 399
  // transparent pixels are left out.
  EXPECT_EQ(layer.GetHistogram(1)[0], 1u);  // red
}

TEST(CMangaEngine, PickColorAtBlendsTheVisibleLayersOverWhite) {
  struct Case {
    const char* what;
    uint32_t pixel;
    int mode;
    bool visible;
    uint32_t expected;
  };
  const Case cases[] = {
      {"opaque red", 0xFFFF0000, 0, true, 0xFFFF0000},
      {"hidden", 0xFFFF0000, 0, false, 0xFFFFFFFF},
      // h = 128, weight 128 * 128 / 255 = 64, not 128 (which gives 0x7F).
      {"half red", 0x80FF0000, 0, true, 0xFFFFBFBF},
      {"multiply", 0xFF808080, 1, true, 0xFF808080},
      {"screen ignored", 0xFF000000, 5, true, 0xFFFFFFFF},
      {"overlay ignored", 0xFF000000, 4, true, 0xFFFFFFFF},
      {"inverse ignored", 0xFF000000, 3, true, 0xFFFFFFFF},
  };
  // Each case gets a fresh document, so no pixel or property carries over. For half red, the
  // weight 64 takes green and blue from 255 down to 191, which is 0xBF.
  for (const Case& c : cases) {
    Doc d;
    d.engine.NewCanvas(8, 8, kLayer32);
    CMangaLayer& layer = *d.engine.GetLayer(0);
    layer.GetTile32().SetPixel(2, 3, c.pixel);
    layer.GetProperties().mode = c.mode;
    layer.GetProperties().visible = c.visible;
    EXPECT_EQ(d.engine.PickColorAt(2, 3), c.expected) << c.what;
  }
  Doc d;
  d.engine.NewCanvas(8, 8, kLayer1);
  CMangaLayer& ink = *d.engine.GetLayer(0);
  ink.GetTile1().SetPixel(1, 1, 1);
  ink.SetColor(0xFF0000FF);
  ink.SetOffset(4, 4);
  // The offset is subtracted first: canvas (5, 5) reads layer pixel (1, 1), where the set bit
  // takes the layer's colour. Canvas (1, 1) falls outside the shifted layer, and (-1, 0) outside
  // the canvas, so both give white.
  EXPECT_EQ(d.engine.PickColorAt(5, 5), 0xFF0000FFu);
  EXPECT_EQ(d.engine.PickColorAt(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(d.engine.PickColorAt(-1, 0), 0xFFFFFFFFu);
  d.engine.GetLayer(0)->SetKind(kLayerVector);
  EXPECT_EQ(d.engine.PickColorAt(5, 5), 0xFFFFFFFFu);
}

TEST(CMangaEngine, GetLayersAtListsLayersWithContentTopFirst) {
  Doc d;
  MakeLayers(d.engine, 16, 16, 4);
  // An alpha of 1 is enough to count as content. Layer 1 has such a pixel but zero layer opacity,
  // and layer 2 has no pixel, which leaves 3 and 0.
  for (int i : {0, 1, 3}) d.engine.GetLayer(i)->GetTile32().SetPixel(5, 6, 0x01000000);
  d.engine.GetLayer(1)->GetProperties().alpha = 0;
  std::vector<int32_t> found;
  EXPECT_TRUE(d.engine.GetLayersAt(5, 6, found));
  EXPECT_EQ(found, (std::vector<int32_t>{3, 0}));
  found.clear();
  // x = 16 is one past the last column. A failed query also leaves the list empty.
  EXPECT_FALSE(d.engine.GetLayersAt(16, 6, found));
  EXPECT_FALSE(d.engine.GetLayersAt(4, 6, found));
  EXPECT_TRUE(found.empty());
}

TEST(CMangaEngine, ResizePreviewPicksThePowerOfTwoScale) {
  struct Case {
    int canvasW, canvasH, naviW;
    double scale;
    int previewW, previewH;
  };
  // The scale is halved as long as the preview stays at least as wide as the navigator. For 4000
  // and 200, 1/16 gives 250 while 1/32 would give 125, too narrow; a navigator of 125 accepts
  // 1/32. A canvas narrower than the navigator keeps scale 1. Heights are truncated, 187.5 to 187,
  // and do not limit the scale, as 93 is below the 150 asked for.
  for (Case c : {Case{4000, 3000, 200, 1.0 / 16, 250, 187}, Case{100, 80, 200, 1.0, 100, 80},
                 Case{4000, 3000, 125, 1.0 / 32, 125, 93}}) {
    Doc d;
    d.engine.NewCanvas(c.canvasW, c.canvasH, kLayer1);
    d.engine.ResizePreview(c.naviW, 150);
    EXPECT_EQ(d.engine.GetPreviewScale(), c.scale);
    EXPECT_EQ(d.engine.GetWorkImage1().Width(), c.naviW);
    EXPECT_EQ(d.engine.GetWorkImage2().Width(), c.previewW);
    EXPECT_EQ(d.engine.GetWorkImage2().Height(), c.previewH);
  }
}

TEST(CMangaEngine, CreateFromImagesCopyThePixels) {
  Doc d;
  CImage32 image(300, 20);
  image.Fill(0);
  image.SetPixel(299, 19, 0xFF00FF00);
  ASSERT_TRUE(d.engine.CreateFromBitmap32(image));
  EXPECT_EQ(d.engine.GetWidth(), 300);
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile32().GetPixel(299, 19), 0xFF00FF00u);
  // The image spans three tile columns, but the zero pixels create no tiles, so just the last
  // column's tile exists.
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile32().CountTiles(), 1);
  EXPECT_EQ(d.engine.GetBeforeEditImage32().GetPixel(299, 19), 0xFF00FF00u);

  CImageTile8 tiles;
  tiles.Resize(40, 30);
  tiles.SetPixel(7, 8, 200);
  // The same engine is reused, so this also shows that the earlier 32-bit document is replaced in
  // size and kind.
  ASSERT_TRUE(d.engine.CreateFromImage8(tiles));
  EXPECT_EQ(d.engine.GetHeight(), 30);
  EXPECT_EQ(d.engine.GetLayer(0)->GetType(), kLayer8);
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile8().GetPixel(7, 8), 200);
  EXPECT_EQ(d.engine.GetLayer(0)->GetHistogram(0)[200], 1u);
}

TEST(CMangaCore, LayerRectChangeReachesCopyDirtyRectAndMarks) {
  Doc d;
  d.engine.NewCanvas(300, 300, kLayer32);
  CMangaLayer& layer = *d.engine.GetLayer(0);
  layer.SetOffset(10, -5);
  // NewCanvas and SetOffset may leave marks behind, so both are cleared to make what follows the
  // work of the notification.
  d.engine.GetDirtyRect()->Clear();
  d.engine.ClearModified();
  layer.GetTile32().SetPixel(1, 2, 0xFF0000FF);
  layer.GetTile32().SetPixel(200, 200, 0xFF0000FF);  // outside the reported rect
  d.engine.GetEffectImage32().SetPixel(0, 0, 1);
  // The rect is moved by the layer offset to (10, -5) and is not clipped at the canvas edge. Pixel
  // (200, 200) is outside it, so the before-edit copy must still lack that pixel, while the effect
  // image is emptied as a whole.
  d.engine.OnLayerRectChanged(&layer, 0, 0, 4, 4);
  EXPECT_EQ(*d.engine.GetDirtyRect(), NRECT(10, -5, 4, 4));
  EXPECT_TRUE(d.engine.IsModified());
  EXPECT_TRUE(layer.IsChanged());
  EXPECT_EQ(d.engine.GetBeforeEditImage32().GetPixel(1, 2), 0xFF0000FFu);
  EXPECT_EQ(d.engine.GetBeforeEditImage32().GetPixel(200, 200), 0u);
  EXPECT_FALSE(d.engine.GetEffectImage32().HasAnyTile());
  // The whole store as the rect: a deep copy, absent tiles absent.
  d.engine.RefreshLayerCopyRect(0, 0, 300, 300);
  EXPECT_EQ(d.engine.GetBeforeEditImage32().GetPixel(200, 200), 0xFF0000FFu);
  EXPECT_EQ(d.engine.GetBeforeEditImage32().CountTiles(), 2);
}

TEST(CMangaCore, TakeLayerCopyOfAVectorLayerCopiesNoPixels) {
  Doc d;
  d.engine.NewCanvas(64, 64, kLayer32);
  CMangaLayer& layer = *d.engine.GetLayer(0);
  layer.GetTile32().SetPixel(1, 1, 0xFF000000);
  d.engine.TakeLayerCopy();
  ASSERT_TRUE(d.engine.GetBeforeEditImage32().HasAnyTile());
  layer.SetKind(kLayerVector);
  // The size differs from the 64 x 64 canvas to show that the effect images follow the layer. The
  // copy taken earlier has to be dropped too, or stale pixels would pass for this layer's.
  layer.SetSize(500, 70);
  d.engine.TakeLayerCopy();
  EXPECT_FALSE(d.engine.GetBeforeEditImage32().HasAnyTile());
  EXPECT_FALSE(d.engine.GetBeforeEditImage8().HasAnyTile());
  EXPECT_FALSE(d.engine.GetBeforeEditImage1().HasAnyTile());
  EXPECT_EQ(d.engine.GetEffectImage32().Width(), 500);
  EXPECT_EQ(d.engine.GetEffectImage8().Height(), 70);
}

TEST(CMangaCore, SelectionNotificationsKeepTheMaskCopy) {
  Doc d;
  d.engine.NewCanvas(200, 200, kLayer8);
  CMangaSelect& selection = *d.engine.GetCurrentSelection();
  selection.GetMask().SetPixel(150, 150, 255);
  d.engine.OnSelectionRectChanged(&selection, 150, 150, 1, 1);
  EXPECT_EQ(d.engine.GetBeforeEditMask().GetPixel(150, 150), 255);
  EXPECT_TRUE(selection.IsChanged());
  // Level 1 averages 2 x 2 blocks. One full pixel among four gives 255 / 4 = 63.75, truncated to
  // 63.
  EXPECT_EQ(selection.GetMipmap().GetLevel(1)->GetPixel(75, 75), 63);
  selection.GetMask().FillAll(255);
  d.engine.OnSelectAll(&selection);
  EXPECT_EQ(d.engine.GetBeforeEditMask().GetPixel(0, 0), 255);
  EXPECT_EQ(selection.GetPreview().GetPixel(0, 0), 255);
  selection.Clear();
  // Clear changes the selection; the notification then empties the before-edit copy, which still
  // held the full mask.
  d.engine.OnSelectionCleared(&selection);
  EXPECT_FALSE(d.engine.GetBeforeEditMask().HasAnyTile());
  // Selection changes neither mark the document nor add a dirty rect.
  EXPECT_FALSE(d.engine.IsModified());
  EXPECT_TRUE(d.engine.GetDirtyRect()->IsEmpty());
}

// Without a current layer or selection the copy routines and notifications
// only empty the copies.
TEST(CMangaCore, MissingCurrentLayerOrSelectionIsSafe) {
  Doc d;
  // A canvas size alone creates no layer or selection. The pixels set next make it visible that
  // the copies really are emptied.
  d.engine.SetCanvasSize(300, 300);
  d.engine.GetBeforeEditImage32().SetPixel(1, 1, 0xFF000000);
  d.engine.GetBeforeEditMask().SetPixel(1, 1, 9);
  d.engine.TakeLayerCopy();
  d.engine.RefreshLayerCopyRect(0, 0, 10, 10);
  d.engine.TakeMaskCopy();
  d.engine.RefreshMaskCopyRect(0, 0, 10, 10);
  EXPECT_FALSE(d.engine.GetBeforeEditImage32().HasAnyTile());
  EXPECT_FALSE(d.engine.GetBeforeEditMask().HasAnyTile());
  d.engine.OnLayerRectChanged(nullptr, 0, 0, 10, 10);
  d.engine.OnLayerChanged(nullptr);
  d.engine.OnLayerReset(nullptr);
  d.engine.OnSelectionRectChanged(nullptr, 0, 0, 10, 10);
  d.engine.OnSelectionReplaced(nullptr, 0, 0, 10, 10);
  d.engine.OnSelectionCleared(nullptr);
  d.engine.OnSelectAll(nullptr);
  d.engine.NotifyVectorEdit(nullptr, nullptr, nullptr);
  EXPECT_EQ(d.engine.GetCurrentVectorList(), nullptr);

  // Deleting the last layer leaves a document without a current layer.
  d.engine.NewCanvas(300, 300, kLayer32);
  d.engine.GetLayer(0)->GetTile32().SetPixel(0, 0, 0xFF000000);
  // The copy is filled before the deletion, so the check after it proves that DeleteLayer drops
  // the copy of a layer that is gone.
  d.engine.TakeLayerCopy();
  d.engine.DeleteLayer(0);
  EXPECT_EQ(d.engine.GetLayerCount(), 0);
  EXPECT_FALSE(d.engine.GetBeforeEditImage32().HasAnyTile());
  d.engine.OnLayerRectChanged(d.engine.GetCurrentLayer(), 0, 0, 1, 1);
  d.engine.MarkModified();
  EXPECT_TRUE(d.engine.IsModified());
}

TEST(CMangaCore, VectorNotificationsRenderTheCurrentLayer) {
  // Records the layer index of each update request, standing in for a real view.
  struct FakeView : CVectorLayerView {
    std::vector<int32_t> calls;
    void UpdateVectorLayers(int32_t index) override { calls.push_back(index); }
  } view;
  Doc d;
  MakeLayers(d.engine, 40, 40, 2);
  CMangaLayer& layer = *d.engine.GetLayer(1);
  layer.SetKind(kLayerVector);
  d.engine.SetCurrentLayer(1);
  d.engine.GetWorkImage2().Resize(40, 40);
  layer.GetVectorPreview().Resize(40, 40);
  layer.GetVectorPreview().Fill(0);
  CMangaVector* object = d.engine.InsertVectorObject(&layer, 0);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetDocument(), &d.engine);
  EXPECT_EQ(d.engine.GetVectorObjectAt(1, 0), object);
  // Layer 0 is a 32-bit layer, so it refuses vector objects and returns null.
  EXPECT_EQ(d.engine.InsertVectorObject(d.engine.GetLayer(0), 0), nullptr);
  object->GetProp().kind = 1;
  object->GetRect() = NRECT(0, 0, 10, 10);

  // The plain notification asks the view to update layer 1 but leaves the layer's own preview
  // blank. The WithPreview form below draws the object into it, which is why pixel (1, 1) turns
  // opaque black only then.
  d.engine.NotifyVectorEdit(&view, &layer, object);
  EXPECT_EQ(view.calls, (std::vector<int32_t>{1}));
  EXPECT_EQ(layer.GetVectorPreview().GetPixel(1, 1), 0u);
  d.engine.NotifyVectorEditWithPreview(&view, &layer, object);
  EXPECT_EQ(layer.GetVectorPreview().GetPixel(1, 1), 0xFF000000u);
  // The dirty rect is the whole canvas, not the object's 10 x 10 rect.
  EXPECT_EQ(*d.engine.GetDirtyRect(), NRECT(0, 0, 40, 40));
  EXPECT_TRUE(layer.IsChanged());
}

TEST(CMangaEngine, ListsRefuseItemsBeyondTheirCapacity) {
  Doc d;
  d.engine.NewCanvas(4, 4, kLayer1);
  int32_t index = -1;
  // The count starts at 1 because NewCanvas has already made one selection. Fifteen more fill the
  // list up to index 15, and the next request returns null without changing the count.
  for (int i = 1; i < CMangaEngine::kMaxSelections; ++i)
    ASSERT_NE(d.engine.AddSelection(index), nullptr);
  EXPECT_EQ(index, 15);
  EXPECT_EQ(d.engine.AddSelection(index), nullptr);
  EXPECT_EQ(d.engine.GetSelectionCount(), 16);
}

}  // namespace
}  // namespace gesk
