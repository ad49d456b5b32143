/*
 * Checks inserting, duplicating, merging and linking layers, and the queries over the stack,
 * against small examples worked out by hand. A test usually starts from NewCanvas, which gives one
 * layer of the chosen kind, stacks more on it with Insert, and sets pixels and properties
 * directly. An inserted or duplicated layer goes above the current one and becomes current itself,
 * so the calls that follow act on it without selecting it. Ids come from a counter in the engine,
 * so the expected names and ids depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TextConvert.h"
#include "support/DocumentFixture.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::LanguageScope;
// Returns the new layer, or null when the stack is full.
constexpr auto Insert = testing_doc::InsertLayer;

// Lists the names from the bottom of the stack to the top, so the expected lists below read in
// that order.
std::vector<std::string> Names(const CMangaEngine& e) {
  std::vector<std::string> names;
  for (int i = 0; i < e.GetLayerCount(); ++i) names.push_back(e.GetLayer(i)->GetNameString());
  return names;
}

TEST(LayerManagement, InsertedLayersGoAboveTheCurrentOneAndCountOnByTheirIds) {
  LanguageScope english(1);
  Doc d;
  d.engine.NewCanvas(300, 200, kLayer32);
  int32_t index = -1;
  CMangaLayer* two = d.engine.InsertLayer8(index);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(two->GetType(), kLayer8);
  EXPECT_EQ(two->GetId(), 2);
  EXPECT_EQ(two->GetWidth(), 300);
  EXPECT_EQ(two->GetHeight(), 200);
  EXPECT_EQ(two->GetDocument(), &d.engine);
  // Level 1 of the mipmap is half the layer size, and the 36 by 24 thumbnail keeps the 3 to 2
  // shape of the canvas.
  EXPECT_EQ(two->GetMipmap8().GetLevelTiles(1)->Width(), 150);
  EXPECT_EQ(two->GetThumbnail8().Width(), 36);
  EXPECT_EQ(two->GetThumbnail8().Height(), 24);
  EXPECT_EQ(d.engine.GetCurrentLayerIndex(), 1);
  // The engine's copy of the current layer has already taken the new layer's size, which shows
  // that the insertion also made it current.
  EXPECT_EQ(d.engine.GetBeforeEditImage8().Width(), 300);

  ASSERT_NE(d.engine.InsertLayer1(index), nullptr);
  EXPECT_EQ(index, 2);
  // Going back to the bottom layer makes the next insertion land at index 1, under the two that
  // are already there. The fourth id therefore appears second in the list of names.
  d.engine.SetCurrentLayer(0);
  CMangaLayer* vector = d.engine.InsertVectorLayer(index);
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(vector->GetType(), kLayerVector);
  EXPECT_EQ(vector->GetWidth(), 300);
  EXPECT_EQ(vector->GetVectorPreview().Width(), d.engine.GetWorkImage2().Width());
  EXPECT_EQ(Names(d.engine), (std::vector<std::string>{"Layer1", "Layer4", "Layer2", "Layer3"}));

  // Deleting does not give ids back.
  d.engine.DeleteLayer(3);
  d.engine.SetCurrentLayer(2);
  // Three layers are left but four ids have been given out, so the next name is Layer5 and not a
  // second Layer3 or Layer4.
  EXPECT_EQ(Insert(d.engine, kLayer32)->GetNameString(), "Layer5");

  // A copied document continues the numbering of its source.
  Doc copy;
  copy.engine.CopyStructure(d.engine);
  copy.engine.SetCurrentLayer(0);
  EXPECT_EQ(Insert(copy.engine, kLayer1)->GetNameString(), "Layer6");
}

TEST(LayerManagement, AFullStackRefusesNewLayersAndCopies) {
  Doc d;
  d.engine.NewCanvas(8, 8, kLayer1);
  while (d.engine.GetLayerCount() < CMangaEngine::kMaxLayers)
    ASSERT_NE(Insert(d.engine, kLayer1), nullptr);
  // Noted once the stack is full, so the checks below show that refused calls neither use up an id
  // nor move the current layer.
  const int32_t counter = d.engine.GetLayerIdCounter();
  const int32_t current = d.engine.GetCurrentLayerIndex();
  for (int kind : {kLayer32, kLayer8, kLayer1, kLayerVector})
    EXPECT_EQ(Insert(d.engine, kind), nullptr);
  int32_t index;
  EXPECT_EQ(d.engine.DuplicateLayer(index), nullptr);
  EXPECT_EQ(d.engine.GetLayerCount(), CMangaEngine::kMaxLayers);
  EXPECT_EQ(d.engine.GetLayerIdCounter(), counter);
  EXPECT_EQ(d.engine.GetCurrentLayerIndex(), current);
}

TEST(LayerManagement, DuplicatesAreNamedOnceAndCopyEverything) {
  struct Case {
    int language;
    const char* first;   // UTF-8
    const char* second;  // the duplicate of the duplicate
  };
  // The expected names are written in UTF-8 and converted, since layer names are held in
  // Shift-JIS. Both columns are equal because a name that already reads as a copy is kept as it
  // is.
  for (const Case& c : {Case{1, "Copy at Layer3", "Copy at Layer3"},
                        Case{0, "レイヤー3のコピー", "レイヤー3のコピー"}}) {
    LanguageScope language(c.language);
    Doc d;
    d.engine.NewCanvas(200, 100, kLayer32);
    Insert(d.engine, kLayer1);
    CMangaLayer* source = Insert(d.engine, kLayer8);
    // A single pixel of density 77 can be followed through the copy: in its tiles, as the one
    // entry in histogram slot 77, and in the engine's copy of the current layer.
    source->GetTile8().SetPixel(150, 50, 77);
    source->GetProperties().alpha = 99;
    source->SetOffset(-128, 0);
    source->SetGroup(4);
    // A second member makes group 4 a real link, and the duplicate is expected to join it.
    d.engine.GetLayer(1)->SetGroup(4);
    int32_t index = -1;
    CMangaLayer* copy = d.engine.DuplicateLayer(index);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(d.engine.GetCurrentLayerIndex(), 3);
    EXPECT_EQ(copy->GetNameString(), Utf8ToSjis(c.first));
    EXPECT_EQ(copy->GetId(), 4);
    EXPECT_EQ(copy->GetGroup(), 4);
    EXPECT_EQ(copy->GetType(), kLayer8);
    EXPECT_EQ(copy->GetAlpha(), 99);
    EXPECT_EQ(copy->GetOffsetX(), -128);
    EXPECT_EQ(copy->GetTile8().GetPixel(150, 50), 77);
    EXPECT_EQ(copy->GetHistogram(0)[77], 1u);
    EXPECT_EQ(d.engine.GetBeforeEditImage8().GetPixel(150, 50), 77);
    // The first copy is current by now, so this duplicates the duplicate.
    EXPECT_EQ(d.engine.DuplicateLayer(index)->GetNameString(), Utf8ToSjis(c.second));
  }
}

TEST(LayerManagement, ADuplicatedVectorLayerKeepsItsObjectsAndPreview) {
  Doc d;
  d.engine.NewCanvas(400, 200, kLayer32);
  // The preview is a quarter of the canvas size, so its pixel (10, 10) stands for about (40, 40)
  // on the canvas, well inside the box that covers everything.
  d.engine.ResizePreview(100, 50);
  CMangaLayer* source = Insert(d.engine, kLayerVector);
  CMangaVector* box = d.engine.InsertVectorObject(source, 0);
  box->GetProp().kind = 1;
  box->GetRect() = NRECT(0, 0, 400, 200);
  source->UpdateVectorPreview();
  int32_t index;
  CMangaLayer* copy = d.engine.DuplicateLayer(index);
  ASSERT_EQ(copy->GetVectorList().GetCount(), 1);
  // The copy must own an object of its own; sharing the box would let an edit on one layer change
  // the other.
  EXPECT_NE(copy->GetVectorList().GetItem(0), box);
  EXPECT_EQ(copy->GetVectorList().GetItem(0)->GetDocument(), &d.engine);
  ASSERT_EQ(copy->GetVectorPreview().Width(), source->GetVectorPreview().Width());
  // Rendering the copy's preview again keeps it whole.
  copy->UpdateVectorPreview();
  EXPECT_EQ(copy->GetVectorPreview().GetPixel(10, 10), 0xFF000000u);
}

// Three layers: a base below the layer under test (current, index 1) and one
// above it; each case sets up what differs from two plain unlocked layers.
TEST(LayerManagement, CanMergeDownCases) {
  struct Case {
    const char* what;
    int lowerKind, upperKind;
    void (*tweak)(CMangaLayer& lower, CMangaLayer& upper);
    bool expected;
  };
  const Case cases[] = {
      {"two 32-bit layers", kLayer32, kLayer32, [](CMangaLayer&, CMangaLayer&) {}, true},
      {"two 1-bit layers", kLayer1, kLayer1, [](CMangaLayer&, CMangaLayer&) {}, true},
      {"vector layers", kLayerVector, kLayerVector, [](CMangaLayer&, CMangaLayer&) {}, false},
      {"kinds differ", kLayer8, kLayer32, [](CMangaLayer&, CMangaLayer&) {}, false},
      {"lower locked", kLayer8, kLayer8,
       [](CMangaLayer& l, CMangaLayer&) { l.GetProperties().locked = 1; }, false},
      {"upper locked", kLayer8, kLayer8,
       [](CMangaLayer&, CMangaLayer& u) { u.GetProperties().locked = 1; }, false},
      {"modes differ", kLayer32, kLayer32,
       [](CMangaLayer&, CMangaLayer& u) { u.GetProperties().mode = 1; }, false},
      {"8-bit clipping", kLayer8, kLayer8,
       [](CMangaLayer&, CMangaLayer& u) { u.GetProperties().clipping = 1; }, false},
      {"32-bit clipping onto a base", kLayer32, kLayer32,
       [](CMangaLayer&, CMangaLayer& u) { u.GetProperties().clipping = 1; }, true},
      {"32-bit mask onto a base", kLayer32, kLayer32,
       [](CMangaLayer&, CMangaLayer& u) { u.GetProperties().masking = 1; }, true},
      {"hidden clipping layer: no clip base below", kLayer32, kLayer32,
       [](CMangaLayer&, CMangaLayer& u) {
         // The upper layer is the only one above the base, so hiding it leaves no visible layer in
         // the run, and the lower one no longer counts as a clip base.
         u.GetProperties().clipping = 1;
         u.GetProperties().visible = 0;
       },
       false},
      {"32-bit clipping onto a clipping layer", kLayer32, kLayer32,
       [](CMangaLayer& l, CMangaLayer& u) {
         // A layer that clips is no base itself, whatever lies above it.
         l.GetProperties().clipping = 1;
         u.GetProperties().clipping = 1;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d;
    d.engine.NewCanvas(10, 10, c.lowerKind);
    CMangaLayer* upper = Insert(d.engine, c.upperKind);
    // The lower layer sits at index 0, and the upper one at index 1 is current, which is the pair
    // that CanMergeDown looks at. A fresh document for each case keeps one tweak from reaching the
    // next.
    c.tweak(*d.engine.GetLayer(0), *upper);
    EXPECT_EQ(d.engine.CanMergeDown(), c.expected);
  }
  Doc single;
  single.engine.NewCanvas(10, 10, kLayer32);
  EXPECT_FALSE(single.engine.CanMergeDown());  // index 0
}

TEST(LayerManagement, MergingAClippingLayerAtHalfOpacityKeepsTheLowerAlpha) {
  Doc d;
  d.engine.NewCanvas(4, 1, kLayer32);
  CMangaLayer* lower = d.engine.GetLayer(0);
  // The lower pixels cover three situations: opaque, partly transparent with alpha 0x64, and
  // untouched. The upper layer is solid blue over all of them, so any change in alpha would have
  // to come from the merge.
  lower->GetTile32().SetPixel(0, 0, 0xFFFF0000u);
  lower->GetTile32().SetPixel(1, 0, 0x64FF0000u);
  CMangaLayer* upper = Insert(d.engine, kLayer32);
  for (int x = 0; x < 4; ++x) upper->GetTile32().SetPixel(x, 0, 0xFF0000FFu);
  upper->GetProperties().clipping = 1;
  upper->GetProperties().alpha = 128;
  ASSERT_TRUE(d.engine.CanMergeDown());
  // Cleared so that the rectangle checked at the end comes from the merge alone; it must cover the
  // whole 4 by 1 canvas.
  d.engine.GetDirtyRect()->Clear();
  d.engine.MergeDown(1);
  ASSERT_EQ(d.engine.GetLayerCount(), 1);
  // The lower layer object survives the merge, so pointers to it stay valid, while the upper one
  // is gone.
  EXPECT_EQ(d.engine.GetCurrentLayer(), lower);
  const CImageTile32& t = lower->GetTile32();
  EXPECT_EQ(t.GetPixel(0, 0) >> 24, 0xFFu);
  EXPECT_EQ(t.GetPixel(1, 0) >> 24, 0x64u);
  EXPECT_EQ(t.GetPixel(2, 0) >> 24, 0u);
  // Half of the blue went over the red.
  EXPECT_NEAR(int(t.GetPixel(0, 0) & 0xFF), 128, 1);
  EXPECT_NEAR(int(t.GetPixel(0, 0) >> 16 & 0xFF), 127, 1);
  EXPECT_TRUE(d.engine.IsModified());
  EXPECT_EQ(*d.engine.GetDirtyRect(), NRECT(0, 0, 4, 1));
  // The engine's copy must hold the merged pixels, or the next edit would start from the state
  // before the merge.
  EXPECT_EQ(d.engine.GetBeforeEditImage32().GetPixel(0, 0), t.GetPixel(0, 0));
}

TEST(LayerManagement, MergeDownBlendsByKindAtTheRelativeOffset) {
  {  // 32-bit masking layers erase: type 0 where they have content, other types outside it.
    for (int maskingType : {0, 1}) {
      Doc d;
      d.engine.NewCanvas(3, 1, kLayer32);
      for (int x = 0; x < 3; ++x) d.engine.GetLayer(0)->GetTile32().SetPixel(x, 0, 0xFF00FF00u);
      CMangaLayer* mask = Insert(d.engine, kLayer32);
      // Only pixel 0 of the mask has content. Type 0 erases pixel 0 and keeps pixel 1; type 1 does
      // the reverse.
      mask->GetTile32().SetPixel(0, 0, 0xFF000000u);
      mask->GetProperties().masking = 1;
      mask->GetProperties().clipping = 1;  // masking wins
      mask->GetProperties().maskingType = maskingType;
      d.engine.MergeDown(1);
      const CImageTile32& t = d.engine.GetLayer(0)->GetTile32();
      EXPECT_EQ(t.GetPixel(0, 0) >> 24, maskingType == 0 ? 0u : 0xFFu);
      EXPECT_EQ(t.GetPixel(1, 0) >> 24, maskingType == 0 ? 0xFFu : 0u);
    }
  }
  {  // 8-bit: full density through the upper opacity, placed by the offsets.
    Doc d;
    d.engine.NewCanvas(300, 10, kLayer8);
    // The relative offset is (-128 - 0, 0 - 1), so upper pixel (200, 2) lands on (72, 1). Full
    // density at opacity 102 over an empty pixel leaves 102.
    d.engine.GetLayer(0)->SetOffset(0, 1);
    CMangaLayer* upper = Insert(d.engine, kLayer8);
    upper->GetTile8().SetPixel(200, 2, 255);
    upper->GetProperties().alpha = 102;
    upper->SetOffset(-128, 0);
    d.engine.MergeDown(1);
    EXPECT_EQ(d.engine.GetLayer(0)->GetTile8().GetPixel(72, 1), 102);
    // The pixel moves from the second tile column into the first, and the merge must not leave an
    // empty tile behind where nothing landed.
    EXPECT_EQ(d.engine.GetLayer(0)->GetTile8().CountTiles(), 1);
  }
  {  // By colour: red ink (luminance 76) goes down as density 179; a light
     // 1-bit layer clears ink, a dark one sets it.
    Doc d;
    d.engine.NewCanvas(4, 1, kLayer8);
    CMangaLayer* upper = Insert(d.engine, kLayer8);
    upper->GetTile8().SetPixel(1, 0, 255);
    // Full density at full opacity stores the ink's own darkness, 255 - 76 = 179.
    upper->SetColor(0xFFFF0000u);
    ASSERT_TRUE(d.engine.CanMergeDownByColour());
    d.engine.MergeDownByColour(1);
    EXPECT_EQ(d.engine.GetLayer(0)->GetTile8().GetPixel(1, 0), 179);

    // Pixel 0 is set in both layers and pixel 2 only in the upper one. White clears the first and
    // does not set the second; the dark grey, with luminance 32, leaves both set.
    for (uint32_t colour : {0xFFFFFFFFu, 0xFF202020u}) {
      Doc b;
      b.engine.NewCanvas(4, 1, kLayer1);
      b.engine.GetLayer(0)->GetTile1().SetPixel(0, 0, 1);
      CMangaLayer* ink = Insert(b.engine, kLayer1);
      ink->GetTile1().SetPixel(0, 0, 1);
      ink->GetTile1().SetPixel(2, 0, 1);
      ink->SetColor(colour);
      ASSERT_TRUE(b.engine.CanMergeDownByColour());
      b.engine.MergeDownByColour(1);
      const int set = colour == 0xFFFFFFFFu ? 0 : 1;
      EXPECT_EQ(b.engine.GetLayer(0)->GetTile1().GetPixel(0, 0), set);
      EXPECT_EQ(b.engine.GetLayer(0)->GetTile1().GetPixel(2, 0), set);
    }
  }
  {  // Black ink cannot be merged by its colour; a missing layer changes nothing.
    Doc d;
    d.engine.NewCanvas(4, 1, kLayer1);
    // A new layer has black ink, so its luminance is 0 and the merge by colour is refused.
    Insert(d.engine, kLayer1);
    EXPECT_FALSE(d.engine.CanMergeDownByColour());
    // Index 5 has no layer and index 0 has none beneath it, so both calls must leave the stack
    // alone.
    d.engine.MergeDown(5);
    d.engine.MergeDown(0);
    EXPECT_EQ(d.engine.GetLayerCount(), 2);
  }
}

TEST(LayerManagement, LinksFormGroupsAndGroupsOfOneDissolve) {
  Doc d;
  d.engine.NewCanvas(4, 4, kLayer32);
  for (int i = 0; i < 3; ++i) Insert(d.engine, kLayer32);
  d.engine.SetCurrentLayer(1);
  // Reads the groups afresh at each call, bottom layer first; -1 stands for a layer without a
  // link.
  const auto groups = [&] {
    std::vector<int> g;
    for (int i = 0; i < 4; ++i) g.push_back(d.engine.GetLayer(i)->GetGroup());
    return g;
  };
  // Layer 1 is current throughout. No group is in use yet, so the largest is -1 and the new one is
  // 0.
  d.engine.ToggleLayerLink(3);
  EXPECT_EQ(groups(), (std::vector<int>{-1, 0, -1, 0}));
  d.engine.ToggleLayerLink(0);
  EXPECT_EQ(groups(), (std::vector<int>{0, 0, -1, 0}));
  // Layer 3 leaves, but two members remain and the group lives on. The next call takes out layer 0
  // as well, and layer 1, now alone, loses its link too.
  d.engine.ToggleLayerLink(3);
  EXPECT_EQ(groups(), (std::vector<int>{0, 0, -1, -1}));
  d.engine.ToggleLayerLink(0);
  EXPECT_EQ(groups(), (std::vector<int>{-1, -1, -1, -1}));
  // A new group takes one above the largest in use.
  d.engine.GetLayer(2)->SetGroup(5);
  d.engine.GetLayer(3)->SetGroup(5);
  d.engine.ToggleLayerLink(0);
  // The largest group in use is 5, so layers 0 and 1 get 6 and the other pair is left alone.
  EXPECT_EQ(groups(), (std::vector<int>{6, 6, 5, 5}));
  d.engine.ToggleLayerLink(1);  // the current layer itself
  // There is no layer 9, so nothing may change, just as when a layer is linked to itself.
  d.engine.ToggleLayerLink(9);
  EXPECT_EQ(groups(), (std::vector<int>{6, 6, 5, 5}));

  EXPECT_FALSE(d.engine.CanClipLayer(0));
  EXPECT_TRUE(d.engine.CanClipLayer(1));
  // With layer 0 clipping, layer 1 has no plain layer below it any more, whereas layer 2 still has
  // layer 1.
  d.engine.GetLayer(0)->GetProperties().clipping = 1;
  EXPECT_FALSE(d.engine.CanClipLayer(1));
  EXPECT_TRUE(d.engine.CanClipLayer(2));
  EXPECT_FALSE(d.engine.CanMaskLayer(0));
  EXPECT_TRUE(d.engine.CanMaskLayer(1));
}

TEST(LayerManagement, QueriesOverLayersAndObjects) {
  Doc d;
  d.engine.NewCanvas(10, 10, kLayer1);
  // White ink counts as uncoloured, like black, so a depth of 8 is still enough.
  Insert(d.engine, kLayer1)->SetColor(0xFFFFFFFFu);
  CMangaLayer* colour = Insert(d.engine, kLayer32);
  // A hidden layer does not raise the depth. Showing it for a moment below proves that it is the
  // hiding that keeps the answer at 8.
  colour->GetProperties().visible = 0;
  EXPECT_EQ(d.engine.GetRequiredBitDepth(), 8);
  EXPECT_FALSE(d.engine.HasColouredInkLayers());
  EXPECT_FALSE(d.engine.HasHalftoneLayers());
  colour->GetProperties().visible = 1;
  EXPECT_EQ(d.engine.GetRequiredBitDepth(), 32);
  colour->GetProperties().visible = 0;

  CMangaLayer* gray = Insert(d.engine, kLayer8);
  gray->SetHalftone(1, 60, true);
  EXPECT_TRUE(d.engine.HasHalftoneLayers());
  // Blue ink on a visible 8-bit layer asks for 32 bits although the layer itself holds only
  // densities; hiding the layer brings the answer back to 8.
  gray->SetColor(0xFF0000FFu);
  EXPECT_TRUE(d.engine.HasColouredInkLayers());
  EXPECT_EQ(d.engine.GetRequiredBitDepth(), 32);
  gray->GetProperties().visible = 0;
  EXPECT_EQ(d.engine.GetRequiredBitDepth(), 8);

  CMangaLayer* vector = Insert(d.engine, kLayerVector);
  const auto add = [&](int kind, uint32_t rgb, const char* font) {
    CMangaVector* o = d.engine.InsertVectorObject(vector, vector->GetVectorList().GetCount());
    o->GetProp().kind = kind;
    o->GetProp().color = rgb;
    // The new object goes to the end of the list, so its index is the count less one after the
    // insertion.
    vector->GetVectorList().SetFlag(vector->GetVectorList().GetCount() - 1, true);
    o->GetTextBalloon().SetFont(font);
    return o;
  };
  // The objects give repeated, known and empty font names, one object of kind 30 to be counted as
  // a guide, and one of kind 11 that needs 32 bits although its colour is black.
  add(12, 0xFF000000u, "Gothic");
  add(30, 0xFF000000u, "");
  add(12, 0xFFFFFFFFu, "Mincho");
  add(12, 0xFF000000u, "Gothic");
  CMangaVector* image = add(11, 0xFF000000u, "");
  EXPECT_EQ(d.engine.GetRequiredBitDepth(), 32);  // an image object
  image->GetProp().visible = 0;
  EXPECT_EQ(d.engine.GetRequiredBitDepth(), 8);
  // The grey object is hidden as soon as it is added, so its colour must not count.
  add(1, 0xFF808080u, "")->GetProp().visible = 0;
  EXPECT_EQ(d.engine.GetRequiredBitDepth(), 8);

  EXPECT_EQ(d.engine.CountComicGuides(), 1);
  // The list starts with a name that the objects use too. The call adds to it without repeating a
  // name: Mincho stays single, the two Gothic objects give one entry, and the empty names give
  // none.
  std::vector<std::string> fonts{"Mincho"};
  d.engine.CollectFontNames(fonts);
  EXPECT_EQ(fonts, (std::vector<std::string>{"Mincho", "Gothic"}));
  // Deselecting clears the mark a pending cut leaves on each object; the
  // panel's marks stay, so an undo keeps the objects it marked.
  const int32_t flagged = vector->GetVectorList().CountFlagged();
  image->SetCutMark(true);
  d.engine.DeselectAllObjects();
  EXPECT_FALSE(image->GetCutMark());
  EXPECT_EQ(vector->GetVectorList().CountFlagged(), flagged);
}

TEST(LayerManagement, RefreshHalftonesFollowsTheResolution) {
  Doc d;
  d.engine.NewCanvas(256, 256, kLayer8);
  CMangaLayer* layer = d.engine.GetLayer(0);
  // An even density of 100 over the whole layer leaves the dot pattern to the screen alone, so a
  // wrong resolution shows up as dots in other places.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) layer->GetTile8().SetPixel(x, y, 100);
  layer->SetHalftone(1, 60, true);
  // Draws the dots at the resolution the canvas started with, so the refresh after SetDpi has an
  // older pattern to replace.
  layer->RebuildHalftone();
  d.engine.SetDpi(150);
  d.engine.RefreshHalftonesAndText();
  // A screen set up separately with the same type and line count at 150 gives the expected dots.
  // Row 40 is compared over its full width, which spans two tiles.
  CHalftoneData screen;
  screen.Setup(1, 60.0, 150);
  for (int x = 0; x < 256; ++x)
    ASSERT_EQ(layer->GetTile1().GetPixel(x, 40), screen.IsPixelOn(x, 40, 100)) << x;
}

TEST(LayerManagement, MemoryEstimateCountsWorkTilesButNotTheMaskCopy) {
  Doc d;
  d.engine.NewCanvas(300, 200, kLayer32);
  // Sets the preview size before the base is measured, because both work images count with their
  // full area at 4 bytes a pixel.
  d.engine.ResizePreview(40, 30);
  const int64_t base = d.engine.GetMemoryUse();
  int64_t layersAndSelections = 0;
  layersAndSelections += d.engine.GetLayer(0)->GetMemoryUse();
  layersAndSelections += d.engine.GetSelection(0)->GetMemoryUse();
  const CImage32& navi = d.engine.GetWorkImage1();
  const CImage32& preview = d.engine.GetWorkImage2();
  EXPECT_EQ(base, int64_t(navi.Width()) * navi.Height() * 4 +
                      int64_t(preview.Width()) * preview.Height() * 4 + layersAndSelections);
  // One pixel makes a store allocate a whole tile of 128 by 128: 16384 bytes for the 8-bit mask,
  // 65536 for each 32-bit store and 2048 for the 1-bit one, 149504 together. The pixel at x = 200
  // lies in the second column and still costs one tile.
  d.engine.GetStrokeMask().SetPixel(0, 0, 1);
  d.engine.GetStrokeImage32().SetPixel(0, 0, 1);
  d.engine.GetBeforeEditImage1().SetPixel(0, 0, 1);
  d.engine.GetMergedTiles().SetPixel(200, 0, 1);
  EXPECT_EQ(d.engine.GetMemoryUse(), base + 16384 + 65536 + 2048 + 65536);
  // These two stores get a tile each as well, but the estimate leaves them out, so the sum must
  // not move.
  d.engine.GetBeforeEditMask().SetPixel(0, 0, 1);
  d.engine.GetEffectImage32().SetPixel(0, 0, 1);
  EXPECT_EQ(d.engine.GetMemoryUse(), base + 16384 + 65536 + 2048 + 65536);
  // The layer's new tile comes in through the layer's own figure and adds 65536.
  d.engine.GetLayer(0)->GetTile32().SetPixel(0, 0, 1);
  EXPECT_EQ(d.engine.GetMemoryUse(), base + 16384 + 65536 + 2048 + 65536 + 65536);
}

}  // namespace
}  // namespace gesk
