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
  EXPECT_EQ(CommitLayerMove(nullptr, nullptr, 1), 0u);
  EXPECT_EQ(PasteFromClipboard(nullptr, nullptr), 0u);
  EXPECT_EQ(RotateLayer(nullptr, nullptr, 50.5, 60), 0u);
  int32_t index = 5;
  EXPECT_FALSE(FindPanelAt(nullptr, 3, 4, index));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(GetTransformSourceRect(nullptr).IsEmpty());

  EXPECT_EQ(Names(),
            (std::vector<std::string>{"CommitLayerMove", "PasteFromClipboard", "RotateLayer",
                                      "FindPanelAt", "GetTransformSourceRect"}));
}

}  // namespace
}  // namespace gesk
