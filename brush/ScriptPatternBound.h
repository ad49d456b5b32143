#pragma once

// The most work a pattern search of the scripts' string library can do,
// told before it starts. The library's matcher backtracks without end in
// sight on some patterns (many "a*" against a long run of "a") and no time
// limit reaches inside it, so a search whose ceiling is too high is refused.

#include <cstddef>
#include <string_view>

namespace gesk {

// Steps (character tests and pattern items entered) that the interpreter's
// matcher can take at the most when it searches subject for pattern from
// every start position, as string.find, string.match and string.gsub do
// (with anchorable, a leading '^' holds the search to the start) and as
// each call of a string.gmatch iterator does (anchorable false). The
// pattern ends at its first zero byte, as the matcher reads it. Never less
// than the true count; far above it for most text, which is why the runs of
// text each quantified item could take are measured in the subject.
double PatternSearchSteps(std::string_view subject, std::string_view pattern, bool anchorable);

// The same for a plain search (string.find with its plain flag, or with a
// pattern free of special characters): a byte comparison per pattern byte
// at every start position, 32 of which make about one matcher step.
double PlainSearchSteps(size_t subjectSize, size_t patternSize);

}  // namespace gesk
