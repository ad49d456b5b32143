/*
 * Appends calls to a vector while recording is on and answers queries by scanning it for the name.
 */
#include "base/CallLog.h"

namespace gesk {

void CCallLog::Add(std::string_view name, std::initializer_list<double> args,
                   std::string_view text) {
  if (!enabled_) return;
  calls_.push_back(TLoggedCall{std::string(name), std::vector<double>(args), std::string(text)});
}

std::size_t CCallLog::Count(std::string_view name) const {
  std::size_t n = 0;
  for (const TLoggedCall& call : calls_) n += call.name == name ? 1 : 0;
  return n;
}

// The pointer refers into the vector, so a later Add or Clear can leave it dangling.
const TLoggedCall* CCallLog::Last(std::string_view name) const {
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

CCallLog& StandInCalls() {
  static CCallLog log;
  return log;
}

}  // namespace gesk
