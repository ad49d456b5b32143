/*
 * Answers the stamp-pattern calls with an empty pattern and an empty path, logging the other two.
 */
#include "ui/panels/StandIns_i37.h"

#include "base/CallLog.h"

namespace gesk {

TStampPattern LoadPatternForPaste() {
  StandInCalls().Add("TFormBrush::LoadPatternForPaste");
  return {};
}

void AddPatternFromFile() { StandInCalls().Add("TFormBrush::AddPatternFromFile"); }

bool IsPatternPathEmpty() { return true; }

}  // namespace gesk
