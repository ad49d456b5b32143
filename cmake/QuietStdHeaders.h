// Included first into every unit of an optimised build with GCC 12, whose
// libstdc++ copies inside std::string and std::vector, once inlined at -O2
// and above, are reported as overflows or overlaps that cannot happen
// (-Wstringop-overflow, -Wstringop-overread, -Wrestrict, -Warray-bounds on
// memcpy/memmove with bounds beyond any object). The library's headers are
// read here first, with those four reports off, so they stay off inside the
// library's own code and nowhere else: the same reports about this program's
// code are still given.
#ifndef KV_QUIET_STD_HEADERS_H
#define KV_QUIET_STD_HEADERS_H

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>
#pragma GCC diagnostic pop

#endif
