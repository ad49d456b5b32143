#include "filters/MonoFilters.h"

#include "base/CallLog.h"

namespace gesk {

void FilterMonoLuma32(const TFilterArea*, CImageTile32&) { StandInCalls().Add("FilterMonoLuma32"); }

void FilterMonoAverage32(const TFilterArea*, CImageTile32&) {
  StandInCalls().Add("FilterMonoAverage32");
}

}  // namespace gesk
