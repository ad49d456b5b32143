#include "ops/EditOps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CallLog.h"

namespace gesk {
namespace {

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const TLoggedCall& call : StandInCalls().Calls()) names.push_back(call.name);
  return names;
}

TEST(EditOps, RecordTheCallsAndAnswerNoFlags) {
  CCallLogScope scope;
  TPointList points = {{1, 2}, {3, 4}, {5, 6}};
  SelectPolygon(nullptr, nullptr, points, 1);
  SelectRect(nullptr, nullptr, 0, 0, 8, 8, 8, 8, 2);
  EXPECT_EQ(CommitLayerMove(nullptr, nullptr, 1), 0u);
  EXPECT_EQ(TrimToSelection(nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(FillSelected(nullptr, nullptr, 0xFFFFFFFF), 0u);
  EXPECT_EQ(PasteFromClipboard(nullptr, nullptr), 0u);
  EXPECT_EQ(RotateLayer(nullptr, nullptr, 50.5, 60), 0u);
  RecordLayerUndo(nullptr, nullptr, "Filter (Gauss)");
  int32_t index = 5;
  EXPECT_FALSE(FindPanelAt(nullptr, 3, 4, index));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(GetTransformSourceRect(nullptr).IsEmpty());

  EXPECT_EQ(Names(), (std::vector<std::string>{
                         "SelectPolygon", "SelectRect", "CommitLayerMove", "TrimToSelection",
                         "FillSelected", "PasteFromClipboard", "RotateLayer", "RecordLayerUndo",
                         "FindPanelAt", "GetTransformSourceRect"}));
  EXPECT_EQ(StandInCalls().Last("SelectPolygon")->args, (std::vector<double>{3, 1}));
  EXPECT_EQ(points.size(), 3u);
  EXPECT_EQ(StandInCalls().Last("RecordLayerUndo")->text, "Filter (Gauss)");
}

}  // namespace
}  // namespace gesk
