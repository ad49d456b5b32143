/*
 * Fixed, hand-worked cases pin down the clipboard block's bytes and what copy, cut and paste do to
 * two small documents. Most tests select objects in layer 2 of one window, copy or cut them, paste
 * into a window and then read back names, selection, cut marks and undo labels. The windows share
 * one in-memory clipboard, which can also be made foreign or locked. Each call receives a list of
 * windows, in which the id stored in the block is looked up, so leaving a window out of the list
 * stands for closing it.
 */
#include "ops/ObjectClipboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Clipboard.h"
#include "base/ClipboardExchange.h"
#include "document/MangaUndo.h"
#include "support/DocumentFixture.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

// A document window with layers 0 (raster), 1 and 2 (vector); layer 2 holds
// `objects` rectangles named "o0", "o1", ... and is current.
struct Window {
  Doc doc;
  CMangaUndo undo;
  // Holds the addresses of the two members above. Copies of the handle are fine, but the Window
  // itself must stay in place while they are in use.
  TObjectClipWindow clip;

  Window(uint32_t id, int objects) {
    doc.engine.NewCanvas(64, 64, kLayer32);
    InsertLayer(doc.engine, kLayerVector);
    CMangaLayer* layer = InsertLayer(doc.engine, kLayerVector);
    for (int k = 0; k < objects; ++k) {
      CMangaVector* o = doc.engine.InsertVectorObject(layer, k);
      o->SetRect(k, k, 4, 4);
      o->SetName(std::string("o").append(std::to_string(k)));
    }
    clip = {id, &doc.engine, &undo};
  }
  CMangaLayer& Layer(int i) { return *doc.engine.GetLayer(i); }
  CVectorList& Objects(int i) { return Layer(i).GetVectorList(); }
  std::vector<std::string> Names(int i) {
    std::vector<std::string> names;
    for (int k = 0; k < Objects(i).GetCount(); ++k)
      names.push_back(Objects(i).GetItem(k)->GetName());
    return names;
  }
  std::vector<int32_t> Marked(int i) {
    std::vector<int32_t> marked;
    for (int k = 0; k < Objects(i).GetCount(); ++k)
      if (Objects(i).IsFlagged(k)) marked.push_back(k);
    return marked;
  }
  // Unlike the selection, which is asked of the list, the cut mark is read from the object itself.
  std::vector<int32_t> CutMarked(int i) {
    std::vector<int32_t> marked;
    for (int k = 0; k < Objects(i).GetCount(); ++k)
      if (Objects(i).GetItem(k)->GetCutMark()) marked.push_back(k);
    return marked;
  }
  // Changes the selection of layer 2 only, not which layer is current.
  void Select(std::vector<int32_t> indexes) { Layer(2).SetMarkedObjects(indexes); }
  std::string UndoLabel() const {
    const TUndoData* step = undo.PeekUndo();
    return step ? step->label : "";
  }
};

class ObjectClipboard : public ::testing::Test {
 protected:
  CMemoryClipboard clipboard;
  // Declared after the clipboard, so it is torn down first, while the clipboard still exists.
  CClipboardScope scope{clipboard};
  Window a{7, 5}, b{9, 2};
  // Copies the handles of a and b, so it has to come after them in the class.
  std::vector<TObjectClipWindow> both{a.clip, b.clip};
  const std::vector<TObjectClipWindow>& Both() const { return both; }
  // Fetches the raw bytes without going through the parser, so the layout can be checked on its
  // own.
  std::vector<uint8_t> Block() {
    std::vector<uint8_t> block;
    clipboard.Open();
    clipboard.GetData(TClipboardFormat::Private, block);
    clipboard.Close();
    return block;
  }
};

TEST_F(ObjectClipboard, CopyWritesTheReferenceBlockByteForByte) {
  a.Select({1, 3});
  ASSERT_TRUE(CopyObjects(a.clip, Both()));
  // The size field is 24: four fixed payload fields and two indexes at 4 bytes each. With the
  // 12-byte header the block is 36 bytes long.
  const std::vector<uint8_t> want = {
      'G', 'E', 'S', 'K', 100, 0, 0, 0, 24, 0, 0, 0,  // header
      7,   0,   0,   0,   2,   0, 0, 0, 5,  0, 0, 0,  // window, layer, count
      2,   0,   0,   0,   1,   0, 0, 0, 3,  0, 0, 0};
  EXPECT_EQ(Block(), want);
  EXPECT_TRUE(CanPasteObjects());
  EXPECT_TRUE(a.CutMarked(2).empty()) << "a copy marks nothing";
}

TEST_F(ObjectClipboard, BlocksThatDoNotHoldTogetherAreRefused) {
  TObjectClipRef ref{100, 7, 2, 5, {1, 3}};
  const std::vector<uint8_t> good = EncodeObjectClipBlock(ref);
  TObjectClipRef out;
  ASSERT_TRUE(ParseObjectClipBlock(good, out));
  EXPECT_EQ(out.indexes, ref.indexes);

  // Overwrites one little-endian field of the good block: 0 is the tag, 4 the kind, 8 the payload
  // size and 24 the number of indexes.
  auto withI32 = [&](size_t at, int32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
    return b;
  };
  // Each case spoils one thing and leaves the rest good. The tag value is "GESK" read as a
  // little-endian number, so adding 1 turns the G into an H. An index count of 3 would need a size
  // of 16 + 4 * 3 = 28, not 24.
  const struct {
    const char* what;
    std::vector<uint8_t> block;
  } cases[] = {
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
      {"payload past the data", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"tag", withI32(0, 0x4B534547 + 1)},
      {"cleared kind", withI32(4, 0)},
      {"image marker kind", withI32(4, kClipboardImageMarker)},
      {"size under 16", withI32(8, 12)},
      {"size negative", withI32(8, -8)},
      {"count disagrees with size", withI32(24, 3)},
      {"negative count", withI32(24, -1)},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParseObjectClipBlock(c.block, out)) << c.what;
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_TRUE(ParseObjectClipBlock(longer, out)) << "bytes past the payload are allowed";
}

TEST_F(ObjectClipboard, ABlockAnotherProcessWroteIsNotOurs) {
  a.Select({0});
  CopyObjects(a.clip, Both());
  clipboard.SetForeign(true);
  EXPECT_FALSE(CanPasteObjects());
  PasteObjects(b.clip, Both());
  EXPECT_EQ(b.Objects(2).GetCount(), 2);
}

TEST_F(ObjectClipboard, StaleOrOrphanedCopiesPasteNothingAndClearTheBlock) {
  a.Select({0, 1});
  CopyObjects(a.clip, Both());
  // The layer now has 6 objects against the 5 recorded in the block.
  a.doc.engine.InsertVectorObject(&a.Layer(2), 5);  // count no longer matches
  EXPECT_EQ(PasteObjects(b.clip, Both()).flags, 0u);
  EXPECT_EQ(b.Objects(2).GetCount(), 2);
  EXPECT_FALSE(CanPasteObjects());
  EXPECT_FALSE(b.undo.CanUndo());

  // A fresh copy records the present count, so this time only the missing window can be the reason
  // for refusal.
  CopyObjects(a.clip, Both());
  const std::vector<TObjectClipWindow> onlyB = {b.clip};  // A closed
  EXPECT_EQ(PasteObjects(b.clip, onlyB).pasted, 0);
  EXPECT_EQ(b.Objects(2).GetCount(), 2);
  EXPECT_FALSE(CanPasteObjects());
}

TEST_F(ObjectClipboard, CutIntoAnotherDocumentTakesTheObjectsFromTheSource) {
  a.Select({0, 2, 4});
  CutObjects(a.clip, Both());
  EXPECT_EQ(a.CutMarked(2), (std::vector<int32_t>{0, 2, 4}));
  // The source's current layer is moved away from layer 2, so the removal and its undo step have
  // to go by the layer named in the block.
  a.doc.engine.SetCurrentLayer(0);

  const TObjectPasteResult result = PasteObjects(b.clip, Both());
  EXPECT_EQ(result.flags, 0x88A0u);
  ASSERT_NE(result.cutSource, nullptr);
  EXPECT_EQ(result.cutSource->id, 7u);
  EXPECT_EQ(b.Names(2), (std::vector<std::string>{"o0", "o1", "o0", "o2", "o4"}));
  // B had two objects, so the three pasted ones sit at 2, 3 and 4 and replace the earlier
  // selection.
  EXPECT_EQ(b.Marked(2), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(b.Objects(2).GetItem(2)->GetDocument(), &b.doc.engine);
  EXPECT_EQ(b.UndoLabel(), "Paste Vector");
  EXPECT_EQ(a.Names(2), (std::vector<std::string>{"o1", "o3"}));
  EXPECT_EQ(a.UndoLabel(), "Cut Vector");
  EXPECT_TRUE(a.CutMarked(2).empty());
  EXPECT_FALSE(CanPasteObjects()) << "a cut pastes once";

  a.undo.UndoRedo(0, a.doc.engine, nullptr);
  EXPECT_EQ(a.Names(2), (std::vector<std::string>{"o0", "o1", "o2", "o3", "o4"}))
      << "the source's own step holds layer 2";
  b.undo.UndoRedo(0, b.doc.engine, nullptr);
  EXPECT_EQ(b.Names(2), (std::vector<std::string>{"o0", "o1"}));
}

TEST_F(ObjectClipboard, CutAndPasteInOneDocumentIsOneStep) {
  a.Select({1, 2});
  CutObjects(a.clip, Both());
  a.doc.engine.SetCurrentLayer(1);
  PasteObjects(a.clip, Both());
  EXPECT_EQ(a.Names(1), (std::vector<std::string>{"o1", "o2"}));
  EXPECT_EQ(a.Names(2), (std::vector<std::string>{"o0", "o3", "o4"}));
  // The step covers both layers: one undo empties layer 1 and refills layer 2 in the old order.
  EXPECT_EQ(a.undo.GetCount(), 1);
  EXPECT_EQ(a.UndoLabel(), "Cut/Paste Vector");
  a.undo.UndoRedo(0, a.doc.engine, nullptr);
  EXPECT_EQ(a.Names(1), std::vector<std::string>{});
  EXPECT_EQ(a.Names(2), (std::vector<std::string>{"o0", "o1", "o2", "o3", "o4"}));
}

TEST_F(ObjectClipboard, ACopyPastesAgainElsewhereButOnceIntoItsOwnLayer) {
  a.Select({4});
  CopyObjects(a.clip, Both());
  PasteObjects(b.clip, Both());
  PasteObjects(b.clip, Both());
  EXPECT_EQ(b.Names(2), (std::vector<std::string>{"o0", "o1", "o4", "o4"}));
  EXPECT_EQ(b.undo.GetCount(), 2);

  // The first paste raises the layer from the recorded 5 objects to 6, so the second finds the
  // block stale and clears it. Pasting into B left A's count alone, which is why that worked
  // twice.
  EXPECT_EQ(PasteObjects(a.clip, Both()).pasted, 1);
  EXPECT_EQ(PasteObjects(a.clip, Both()).pasted, 0);
  EXPECT_EQ(a.Objects(2).GetCount(), 6);
  EXPECT_FALSE(CanPasteObjects());
}

TEST_F(ObjectClipboard, ACutIntoAFullLayerTakesFromTheSourceOnlyWhatWasPasted) {
  // Four places short of the limit of 1024.
  Window full(11, 1020);
  // Ten objects: A's five and five more.
  for (int k = 5; k < 10; ++k)
    a.doc.engine.InsertVectorObject(&a.Layer(2), k)
        ->SetName(std::string("o").append(std::to_string(k)));
  a.Select({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  // The fixture's list doesn't contain the new window, so this test passes its own.
  const std::vector<TObjectClipWindow> windows = {a.clip, full.clip};
  CutObjects(a.clip, windows);
  const TObjectPasteResult result = PasteObjects(full.clip, windows);
  EXPECT_EQ(result.pasted, 4);
  EXPECT_EQ(full.Objects(2).GetCount(), 1024);
  // The first four in block order, o0 to o3, found room and left; the other six stay behind.
  EXPECT_EQ(a.Names(2), (std::vector<std::string>{"o4", "o5", "o6", "o7", "o8", "o9"}));
}

TEST_F(ObjectClipboard, ClearedOrLockedClipboardOffersNothing) {
  a.Select({0});
  CopyObjects(a.clip, Both());
  ClearObjectClipboard();
  EXPECT_FALSE(CanPasteObjects());
  // Clearing keeps the tag but sets kind and size to 0, which the parser refuses.
  const std::vector<uint8_t> cleared = {'G', 'E', 'S', 'K', 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Block(), cleared);

  // A valid block is written before the lock, so the refusals come from the lock and not from an
  // empty clipboard.
  CopyObjects(a.clip, Both());
  clipboard.SetLocked(true);
  EXPECT_FALSE(CanPasteObjects());
  EXPECT_EQ(PasteObjects(b.clip, Both()).pasted, 0);
  EXPECT_FALSE(CutObjects(a.clip, Both()));
}

TEST_F(ObjectClipboard, CopyReplacesACutAndItsMarks) {
  a.Select({1});
  CutObjects(a.clip, Both());
  EXPECT_EQ(a.CutMarked(2), std::vector<int32_t>{1});
  // The same object is still selected, so it is the change from cut to copy that removes the mark.
  CopyObjects(a.clip, Both());
  EXPECT_TRUE(a.CutMarked(2).empty());
}

}  // namespace
}  // namespace gesk
