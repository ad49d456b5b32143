/*
 * Answers the query for the transform source rect with a default NRECT, whatever the view, and
 * logs the call.
 */
#include "ops/EditOps.h"

#include "base/CallLog.h"

namespace gesk {

namespace {

void Log(const char* name, std::initializer_list<double> args = {}, const std::string& text = {}) {
  StandInCalls().Add(name, args, text);
}

}  // namespace

NRECT GetTransformSourceRect(const CMangaView*) {
  Log("GetTransformSourceRect");
  return NRECT();
}

}  // namespace gesk
