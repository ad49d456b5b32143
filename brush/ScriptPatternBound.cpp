// The ceiling on a pattern search's work: the pattern read item by item as
// the interpreter's matcher reads it, and the worst case of each item
// summed from the end of the pattern to its start.
#include "brush/ScriptPatternBound.h"

#include <array>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gesk {

namespace {

// Past this many bytes of subject scanned for runs, the remaining
// quantified items are taken to cover the whole subject.
constexpr size_t kRunScanBytes = size_t(1) << 26;

enum class TItemKind {
  kEnd,        // the pattern is used up (or malformed from here: an error)
  kEndAnchor,  // a final '$'
  kOpen,       // '(' or '()'
  kClose,      // ')'
  kBalance,    // %bxy
  kBackRef,    // %1 .. %9
  kFrontier,   // %f[set]
  kSingle,     // one character class, with or without a quantifier
};

struct TItem {
  TItemKind kind = TItemKind::kEnd;
  std::string_view cls;  // the class of kSingle and kFrontier
  char quantifier = 0;   // '?', '*', '+', '-' or 0
};

// Where the class starting at i ends; npos when the pattern is malformed
// there (the matcher raises an error when it gets there).
size_t ClassEnd(std::string_view p, size_t i) {
  const auto at = [&](size_t k) { return k < p.size() ? p[k] : '\0'; };
  const char c = at(i++);
  if (c == '%') return at(i) == '\0' ? std::string_view::npos : i + 1;
  if (c == '[') {
    if (at(i) == '^') ++i;
    do {
      if (at(i) == '\0') return std::string_view::npos;
      if (at(i++) == '%' && at(i) != '\0') ++i;
    } while (at(i) != ']');
    return i + 1;
  }
  return i;
}

std::vector<TItem> ParseItems(std::string_view p) {
  const auto at = [&](size_t k) { return k < p.size() ? p[k] : '\0'; };
  std::vector<TItem> items;
  size_t i = 0;
  for (;;) {
    TItem item;
    const char c = at(i);
    if (c == '\0') break;
    if (c == '(') {
      item.kind = TItemKind::kOpen;
      i += at(i + 1) == ')' ? 2 : 1;
    } else if (c == ')') {
      item.kind = TItemKind::kClose;
      ++i;
    } else if (c == '$' && at(i + 1) == '\0') {
      item.kind = TItemKind::kEndAnchor;
      items.push_back(item);
      break;
    } else if (c == '%' && at(i + 1) == 'b') {
      if (at(i + 2) == '\0' || at(i + 3) == '\0') break;
      item.kind = TItemKind::kBalance;
      i += 4;
    } else if (c == '%' && at(i + 1) == 'f') {
      i += 2;
      if (at(i) != '[') break;
      const size_t end = ClassEnd(p, i);
      if (end == std::string_view::npos) break;
      item.kind = TItemKind::kFrontier;
      item.cls = p.substr(i, end - i);
      i = end;
    } else if (c == '%' && std::isdigit(static_cast<unsigned char>(at(i + 1)))) {
      item.kind = TItemKind::kBackRef;
      i += 2;
    } else {
      const size_t end = ClassEnd(p, i);
      if (end == std::string_view::npos) break;
      item.kind = TItemKind::kSingle;
      item.cls = p.substr(i, end - i);
      i = end;
      const char q = at(i);
      if (q == '?' || q == '*' || q == '+' || q == '-') {
        item.quantifier = q;
        ++i;
      }
    }
    items.push_back(item);
  }
  return items;
}

// The character classes as the matcher tests them, in the locale it runs
// in; bytes from 0x80 on count as matching every class, since what the
// locale makes of them is not worth guessing.
bool InClass(int c, int cl) {
  bool res = false;
  switch (std::tolower(cl)) {
    case 'a':
      res = std::isalpha(c);
      break;
    case 'c':
      res = std::iscntrl(c);
      break;
    case 'd':
      res = std::isdigit(c);
      break;
    case 'l':
      res = std::islower(c);
      break;
    case 'p':
      res = std::ispunct(c);
      break;
    case 's':
      res = std::isspace(c);
      break;
    case 'u':
      res = std::isupper(c);
      break;
    case 'w':
      res = std::isalnum(c);
      break;
    case 'x':
      res = std::isxdigit(c);
      break;
    case 'z':
      res = c == 0;
      break;
    default:
      return cl == c;
  }
  return std::islower(cl) ? res : !res;
}

bool InSet(int c, std::string_view set) {
  size_t i = 0;
  const size_t end = set.size() - 1;  // the closing ']'
  bool sig = true;
  if (set[1] == '^') {
    sig = false;
    ++i;
  }
  while (++i < end) {
    const int here = static_cast<unsigned char>(set[i]);
    if (here == '%') {
      ++i;
      if (InClass(c, static_cast<unsigned char>(set[i]))) return sig;
    } else if (set[i + 1] == '-' && i + 2 < end) {
      i += 2;
      if (here <= c && c <= static_cast<unsigned char>(set[i])) return sig;
    } else if (here == c) {
      return sig;
    }
  }
  return !sig;
}

bool MayMatch(int c, std::string_view cls) {
  if (c >= 0x80) return true;
  switch (cls[0]) {
    case '.':
      return true;
    case '%':
      return InClass(c, static_cast<unsigned char>(cls[1]));
    case '[':
      return InSet(c, cls);
    default:
      return static_cast<unsigned char>(cls[0]) == c;
  }
}

// The longest run of subject bytes that the class may match and the stop
// class (when given) surely does not.
double LongestRun(std::string_view subject, std::string_view cls, std::string_view stop = {}) {
  std::array<bool, 256> may{};
  for (int c = 0; c < 256; ++c)
    may[size_t(c)] = MayMatch(c, cls) && (stop.empty() || c >= 0x80 || !MayMatch(c, stop));
  size_t best = 0, run = 0;
  for (const char ch : subject) {
    run = may[static_cast<unsigned char>(ch)] ? run + 1 : 0;
    if (run > best) best = run;
  }
  return double(best);
}

// The steps from the first item on, each quantified item taking at most
// runOf(item) characters. A lazy item followed (past any captures) by a
// single class and then by items that cannot fail ("(.-),", "%s*(.-);%s*")
// stops where that class first matches, so it takes at most
// runBefore(item, stop) characters.
template <class RunOf, class RunBefore>
double ItemSteps(const std::vector<TItem>& items, double n, RunOf&& runOf, RunBefore&& runBefore) {
  // rest[k]: the steps from item k on; sure[k]: whether they always match.
  std::vector<double> rest(items.size() + 1, 1);  // the end of the pattern, or an error
  std::vector<bool> sure(items.size() + 1, true);
  for (size_t k = items.size(); k-- > 0;) {
    const TItem& item = items[k];
    const double c = double(item.cls.size());
    const double next = rest[k + 1];
    double steps = next;
    bool always = false;
    switch (item.kind) {
      case TItemKind::kEnd:
      case TItemKind::kEndAnchor:
        steps = 1;
        break;
      case TItemKind::kOpen:
        steps = 1 + next;
        always = sure[k + 1];
        break;
      // Closing looks back through the open captures, at most 32.
      case TItemKind::kClose:
        steps = 32 + next;
        always = sure[k + 1];
        break;
      case TItemKind::kBalance:
      case TItemKind::kBackRef:
        steps = n + 1 + next;
        break;
      case TItemKind::kFrontier:
        steps = 2 * c + next;
        break;
      case TItemKind::kSingle:
        switch (item.quantifier) {
          case 0:
            steps = c + next;
            break;
          case '?':
            steps = c + 2 * next;
            always = sure[k + 1];
            break;
          default:
            steps = (runOf(item) + 1) * (c + next) + c;
            always = item.quantifier != '+' && sure[k + 1];
            break;
        }
        break;
    }
    if (item.kind == TItemKind::kSingle && item.quantifier == '-') {
      // Captures opened or closed on the way to the stop class cost the
      // same at every character tried.
      size_t j = k + 1;
      double captures = 0;
      for (; j < items.size(); ++j) {
        if (items[j].kind == TItemKind::kOpen)
          captures += 1;
        else if (items[j].kind == TItemKind::kClose)
          captures += 32;
        else
          break;
      }
      if (j < items.size() && items[j].kind == TItemKind::kSingle && items[j].quantifier == 0 &&
          sure[j + 1]) {
        const TItem& stop = items[j];
        const double bounded =
            (runBefore(item, stop) + 1) * (c + captures + double(stop.cls.size())) + rest[j + 1];
        if (bounded < steps) steps = bounded;
      }
    }
    rest[k] = steps;
    sure[k] = always;
  }
  return rest[0];
}

}  // namespace

double PatternSearchSteps(std::string_view subject, std::string_view pattern, bool anchorable) {
  pattern = pattern.substr(0, pattern.find('\0'));
  const bool anchored = anchorable && !pattern.empty() && pattern[0] == '^';
  if (anchored) pattern.remove_prefix(1);
  const std::vector<TItem> items = ParseItems(pattern);
  const double n = double(subject.size());
  const double starts = anchored ? 1 : n + 1;
  // Most searches stay far below any limit even with every quantified item
  // taking the whole subject; only the others have the subject measured.
  const auto whole = [&](const TItem&) { return n; };
  const auto wholeBefore = [&](const TItem&, const TItem&) { return n; };
  const double rough = starts * ItemSteps(items, n, whole, wholeBefore);
  if (rough <= 1e6) return rough;
  std::map<std::pair<std::string_view, std::string_view>, double> runs;
  size_t scanned = 0;
  const auto runBefore = [&](const TItem& item, const TItem& stop) {
    const auto key = std::make_pair(item.cls, stop.cls);
    const auto known = runs.find(key);
    if (known != runs.end()) return known->second;
    double run = n;
    if (scanned < kRunScanBytes) {
      scanned += subject.size();
      run = LongestRun(subject, item.cls, stop.cls);
    }
    runs.emplace(key, run);
    return run;
  };
  const auto runOf = [&](const TItem& item) { return runBefore(item, TItem{}); };
  return starts * ItemSteps(items, n, runOf, runBefore);
}

double PlainSearchSteps(size_t subjectSize, size_t patternSize) {
  return (double(subjectSize) + 1) * double(patternSize) / 32;
}

}  // namespace gesk
