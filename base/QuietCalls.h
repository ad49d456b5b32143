#pragma once

#include "base/CallLog.h"

namespace gesk {

// Keeps the call log quiet while one recorded entry does its work, so the
// log shows the entries the caller made.
class CQuietCalls {
 public:
  CQuietCalls() : was_(StandInCalls().IsEnabled()) { StandInCalls().SetEnabled(false); }
  ~CQuietCalls() { StandInCalls().SetEnabled(was_); }
  CQuietCalls(const CQuietCalls&) = delete;
  CQuietCalls& operator=(const CQuietCalls&) = delete;

 private:
  bool was_;
};

}  // namespace gesk
