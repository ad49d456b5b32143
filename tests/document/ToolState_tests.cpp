/*
 * Exercises the record of the chosen tool, the predicates that sort tools into groups, and a scope
 * guard around a busy flag. Tool() builds a record from a kind and a sub tool, and the tests
 * compare the predicates' answers with values written out by hand. GetToolState and GetBusyFlag
 * reach state shared across the program, so a test that touches it also has to put it back: the
 * record by a reset, the flag by letting the scopes end.
 */
#include "document/ToolState.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

// The kind must be set before SetSubTool, which writes to the slot of the kind held at that
// moment. The other way round, the number would land in the slot of the default kind.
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
  // Kind 7 has no slot of its own, so the 3 must be dropped and not spill into a neighbour's slot.
  // Reading the sub tool of such a kind gives -1.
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
  // A row holds kind, sub tool, then the answers in field order: {4, 1} expects box and shape and
  // nothing else.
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
      // The refused scope ends first. Its destructor must leave the flag at 1, because the outer
      // scope still holds it.
      CBusyScope inner;
      EXPECT_FALSE(inner.Acquired());
    }
    EXPECT_EQ(GetBusyFlag(), 1);
  }
  EXPECT_EQ(GetBusyFlag(), 0);
}

}  // namespace
}  // namespace gesk
