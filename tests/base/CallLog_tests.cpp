/*
 * Checks that the log drops calls while it is off, and that the scope object switches on the
 * program-wide log for its lifetime, starting without earlier calls and leaving it off and empty.
 */
#include "base/CallLog.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(CCallLog, KeepsCallsOnlyWhileEnabled) {
  CCallLog log;
  log.Add("Off");
  EXPECT_TRUE(log.Calls().empty());

  log.SetEnabled(true);
  log.Add("A", {1, 2});
  log.Add("B", {}, "label");
  log.Add("A", {3});
  ASSERT_EQ(log.Calls().size(), 3u);
  EXPECT_EQ(log.Count("A"), 2u);
  EXPECT_EQ(log.Count("C"), 0u);
  ASSERT_NE(log.Last("A"), nullptr);
  // Last must return the newest of the two calls named "A", whose argument is 3.
  EXPECT_EQ(log.Last("A")->args, std::vector<double>{3});
  EXPECT_EQ(log.Last("B")->text, "label");
  EXPECT_EQ(log.Last("C"), nullptr);
}

TEST(CCallLogScope, TurnsTheProgramLogOnForItsScope) {
  StandInCalls().Add("Before");
  {
    CCallLogScope scope;
    StandInCalls().Add("Inside");
    EXPECT_EQ(StandInCalls().Calls().size(), 1u);
  }
  EXPECT_FALSE(StandInCalls().IsEnabled());
  EXPECT_TRUE(StandInCalls().Calls().empty());
}

}  // namespace
}  // namespace gesk
