#include "app/PreviewFormats.h"

#include "base/CallLog.h"

namespace gesk {

void RegisterPreviewFormats() { StandInCalls().Add("RegisterPreviewFormats"); }

}  // namespace gesk
