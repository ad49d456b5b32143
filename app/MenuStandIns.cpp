// Recording stand-ins of the menu commands not built yet (MenuStandIns.h).

#include "app/MenuStandIns.h"

#include "app/main.h"
#include "base/CallLog.h"

namespace gesk {

void RunStandIn(const char* name, std::initializer_list<double> args) {
  StandInCalls().Add(name, args);
}

}  // namespace gesk
