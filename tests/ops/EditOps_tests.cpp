/*
 * Calls GetTransformSourceRect with null inside a call-log scope and checks that it returns an
 * empty rectangle and leaves exactly one entry, its own name, in the log.
 */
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
  EXPECT_TRUE(GetTransformSourceRect(nullptr).IsEmpty());

  EXPECT_EQ(Names(), (std::vector<std::string>{"GetTransformSourceRect"}));
}

}  // namespace
}  // namespace gesk
