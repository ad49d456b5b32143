#include "document/ToolState.h"

#include <gtest/gtest.h>

#include "document/ComicTemplate.h"
#include "document/MangaControl.h"
#include "document/MangaVector.h"
#include "document/SaveOptions.h"
#include "document/StampState.h"

namespace gesk {
namespace {

TToolState Tool(int32_t kind, int32_t sub) {
  TToolState t;
  t.kind = kind;
  t.SetSubTool(sub);
  return t;
}

TEST(TToolState, SubToolGoesToTheSlotOfTheCurrentKind) {
  TToolState t = Tool(TToolState::kPathKind, 5);
  EXPECT_TRUE(t.IsPathDivide());
  EXPECT_EQ(t.pathTool, 5);
  // Leaving for another tool and coming back to the path tool keeps mode 5.
  t.kind = TToolState::kBrushKind;
  EXPECT_FALSE(t.IsPathDivide());
  t.kind = TToolState::kPathKind;
  EXPECT_TRUE(t.IsPathDivide());

  TToolState before = t;
  t.kind = 7;
  t.SetSubTool(3);
  t.kind = before.kind;
  EXPECT_EQ(t.brushTool, before.brushTool);
  EXPECT_EQ(t.shapeTool, before.shapeTool);
  EXPECT_EQ(t.pathTool, 5);
  EXPECT_EQ(Tool(7, 0).GetSubTool(), -1);

  t.Clear();
  EXPECT_EQ(t.kind, 0);
  EXPECT_EQ(t.pathTool, 0);
  TToolState copy;
  copy.CopyFrom(Tool(TToolState::kViewKind, 2));
  EXPECT_TRUE(copy.IsSpoit());
}

TEST(TToolState, GroupPredicates) {
  struct Case {
    int32_t kind, sub;
    bool polyline, box, lineDrag, layer, stroke, shape;
  };
  const Case cases[] = {
      {0, 0, false, false, false, true, true, false},    // brush
      {0, 2, false, false, false, true, true, false},    // stamp
      {1, 0, false, true, false, true, false, true},     // filled rectangle
      {1, 2, true, false, false, true, false, true},     // filled polygon
      {1, 3, true, false, false, true, false, true},     // line
      {1, 4, true, false, false, true, false, true},     // frame
      {1, 7, false, true, false, true, false, true},     // rectangle frame
      {2, 0, false, false, true, true, false, true},     // gradation
      {2, 2, false, false, false, true, false, false},   // text
      {3, 5, false, false, true, true, false, false},    // frame division
      {4, 1, false, true, false, false, false, true},    // ellipse selection
      {4, 2, true, false, false, false, false, true},    // polygon selection
      {4, 6, false, false, false, false, true, false},   // selection pen
      {4, 7, false, false, false, false, true, false},   // selection eraser
      {5, 1, false, false, false, true, false, false},   // rotate
      {6, 5, false, false, true, false, false, false},   // ruler
      {6, 0, false, false, false, false, false, false},  // hand
  };
  for (const Case& c : cases) {
    const TToolState t = Tool(c.kind, c.sub);
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.sub);
    EXPECT_EQ(t.IsPolylineTool(), c.polyline);
    EXPECT_EQ(t.IsBoxTool(), c.box);
    EXPECT_EQ(t.IsLineDragTool(), c.lineDrag);
    EXPECT_EQ(t.IsLayerTool(), c.layer);
    EXPECT_EQ(t.IsStrokeTool(), c.stroke);
    EXPECT_EQ(t.IsShapeTool(), c.shape);
  }
  EXPECT_TRUE(Tool(0, 3).IsEraserTool());
  EXPECT_TRUE(Tool(1, 5).IsBucket());
  EXPECT_FALSE(Tool(1, 6).IsBucket());
  EXPECT_TRUE(Tool(5, 0).IsTransformTool());
}

TEST(TToolState, TheProgramHasOneRecord) {
  GetToolState().kind = TToolState::kSelectKind;
  EXPECT_TRUE(GetToolState().IsSelectTool());
  ResetToolState();
  EXPECT_TRUE(GetToolState().IsDrawTool());
}

TEST(CBusyScope, RefusesWhileTheFlagIsSetAndClearsOnlyItsOwn) {
  ASSERT_EQ(GetBusyFlag(), 0);
  {
    CBusyScope outer;
    EXPECT_TRUE(outer.Acquired());
    EXPECT_EQ(GetBusyFlag(), 1);
    {
      CBusyScope inner;
      EXPECT_FALSE(inner.Acquired());
    }
    EXPECT_EQ(GetBusyFlag(), 1);
  }
  EXPECT_EQ(GetBusyFlag(), 0);
}

TEST(CMangaControl, ColoursAndInkDensities) {
  CMangaControl control;
  EXPECT_EQ(control.GetForeColor(), 0xFF000000u);
  EXPECT_EQ(control.GetBackColor(), 0xFFFFFFFFu);
  control.SetForeColor(0x00123456);
  EXPECT_EQ(control.GetForeColor(), 0xFF123456u);
  struct Case {
    uint32_t color;
    int density, bit;
  };
  for (Case c : {Case{0xFF808080, 127, 0}, Case{0xFF7F7F7F, 128, 1}, Case{0xFFFFFFFF, 0, 0},
                 Case{0xFF000000, 255, 1}}) {
    control.SetForeColor(c.color);
    EXPECT_EQ(control.GetForeDensity(), c.density) << std::hex << c.color;
    EXPECT_EQ(control.GetForeBit(), c.bit) << std::hex << c.color;
  }
  control.SetForeColor(0xFF102030);
  control.SetBackColor(0xFF405060);
  control.SwapColors();
  EXPECT_EQ(control.GetForeColor(), 0xFF405060u);
  EXPECT_EQ(control.GetBackDensity(), 255 - (0x10 + 0x20 + 0x30) / 3);
  control.SwapColors();
  EXPECT_EQ(control.GetForeColor(), 0xFF102030u);
  EXPECT_EQ(control.GetBackColor(), 0xFF405060u);
  control.ResetColors();
  EXPECT_EQ(control.GetForeColor(), 0xFF000000u);
  EXPECT_EQ(control.GetBackColor(), 0xFFFFFFFFu);
}

TEST(TComicTemplate, Presets) {
  const TMangaVectorProp prop;
  const TComicTemplate& t = prop.comic;
  EXPECT_EQ(t.innerWidth, 18.0);
  EXPECT_EQ(t.innerHeight, 27.0);
  EXPECT_EQ(t.outerWidth, 22.0);
  EXPECT_EQ(t.outerHeight, 31.0);
  EXPECT_EQ(t.cutSize, 0.3);
  EXPECT_EQ(t.open, 0);
  EXPECT_EQ(t.openOffset, 0.0);

  TComicTemplate doujin;
  doujin.open = 1;
  doujin.openOffset = 0.5;
  doujin.SetDoujinshiPreset();
  EXPECT_EQ(doujin.innerWidth, 15.0);
  EXPECT_EQ(doujin.innerHeight, 22.0);
  EXPECT_EQ(doujin.outerWidth, 18.2);
  EXPECT_EQ(doujin.outerHeight, 25.7);
  EXPECT_EQ(doujin.cutSize, 0.3);
  EXPECT_EQ(doujin.open, 0);
  EXPECT_EQ(doujin.openOffset, 0.0);

  TMangaVectorProp edited;
  edited.comic = doujin;
  edited.selected = 1;
  edited.name = "x";
  edited.Reset();
  EXPECT_EQ(edited.comic.innerWidth, 18.0);
  EXPECT_EQ(edited.selected, 0);
  EXPECT_TRUE(edited.name.empty());
}

TEST(TSaveOptions, InitGivesCompressedColourLayers) {
  TSaveOptions options{0, 1, 1};
  const TSaveOptions& same = options.Init();
  EXPECT_EQ(&same, &options);
  EXPECT_EQ(options.compress, 1);
  EXPECT_EQ(options.monochrome, 0);
  EXPECT_EQ(options.plainGray, 0);
}

TEST(TStampState, TheFirstPressAfterPickingFixesTheOffset) {
  TStampState stamp;
  int32_t ox = 7, oy = 8;
  EXPECT_FALSE(stamp.PressTarget(50, 60, ox, oy));  // no source yet
  EXPECT_EQ(ox, 7);
  EXPECT_FALSE(stamp.IsStampOffsetPending());

  stamp.PickSource(100, 40);
  EXPECT_TRUE(stamp.IsStampOffsetPending());
  EXPECT_EQ(stamp.sourceSet, 1);
  EXPECT_TRUE(stamp.PressTarget(130, 10, ox, oy));
  EXPECT_EQ(ox, -30);
  EXPECT_EQ(oy, 30);
  EXPECT_EQ(stamp.targetX, 130);
  EXPECT_FALSE(stamp.IsStampOffsetPending());

  EXPECT_FALSE(stamp.PressTarget(0, 0, ox, oy));
  EXPECT_EQ(ox, -30);
  EXPECT_EQ(stamp.targetX, 130);
}

}  // namespace
}  // namespace gesk
