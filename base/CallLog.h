#pragma once

// A record of the calls made to parts of the program that only answer for
// now: the editing operations, file commands, filters, panels and dialogs
// whose real work comes later. Tests turn recording on and read back what was
// called, in order, with its arguments; the running program leaves it off, so
// nothing piles up.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace gesk {

struct TLoggedCall {
  std::string name;          // "Class::Member" or the function's name
  std::vector<double> args;  // the numeric arguments in order
  std::string text;          // a text argument (path, label), if any
};

class CCallLog {
 public:
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }

  // Nothing is kept while recording is off.
  void Add(std::string_view name, std::initializer_list<double> args = {},
           std::string_view text = {});
  const std::vector<TLoggedCall>& Calls() const { return calls_; }
  std::size_t Count(std::string_view name) const;
  // The latest call of that name, or null.
  const TLoggedCall* Last(std::string_view name) const;
  void Clear() { calls_.clear(); }

 private:
  bool enabled_ = false;
  std::vector<TLoggedCall> calls_;
};

// The program's one log.
CCallLog& StandInCalls();

// Turns recording on and empties the log for a scope (a test), and off and
// empty again after it.
class CCallLogScope {
 public:
  CCallLogScope() {
    StandInCalls().Clear();
    StandInCalls().SetEnabled(true);
  }
  ~CCallLogScope() {
    StandInCalls().SetEnabled(false);
    StandInCalls().Clear();
  }
  CCallLogScope(const CCallLogScope&) = delete;
  CCallLogScope& operator=(const CCallLogScope&) = delete;
};

}  // namespace gesk
