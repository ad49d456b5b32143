// The ceiling on a pattern search's work, checked against a step-counting
// copy of the interpreter's matcher: the copy must find what the library
// finds, and never count more steps than the ceiling allows.
#include "brush/ScriptPatternBound.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cctype>
#include <random>
#include <stdexcept>
#include <string>

namespace gesk {
namespace {

// The matcher of the interpreter's string library, step for step, counting
// its work in the units of the ceiling: a character test costs the length
// of its class, an end of pattern or capture start 1, a capture end the
// captures it looks back through, %b and %1 the characters they read.
class CCountingMatcher {
 public:
  CCountingMatcher(const std::string& s, const std::string& p) : s_(s), p_(p.c_str()) {}

  double steps = 0;

  // string.find's loop; true with the match's first and last index (from 1).
  bool Find(bool anchorable, size_t& first, size_t& last) {
    const char* p = p_;
    const bool anchor = anchorable && *p == '^';
    if (anchor) ++p;
    size_t start = 0;
    do {
      level_ = 0;
      const long e = Match(long(start), p);
      if (e >= 0) {
        // The library raises an error while handing back a capture left open.
        for (int i = 0; i < level_; ++i) {
          if (capture_[i].len == -1) throw std::runtime_error("unfinished capture");
        }
        first = start + 1;
        last = size_t(e);
        return true;
      }
    } while (start++ < s_.size() && !anchor);
    return false;
  }

 private:
  struct TCapture {
    long init;
    long len;  // -1 still open, -2 a position
  };

  int At(long i) const { return static_cast<unsigned char>(s_[size_t(i)]); }
  long End() const { return long(s_.size()); }

  static const char* ClassEnd(const char* p) {
    if (*p++ == '%') {
      if (*p == '\0') throw std::runtime_error("malformed");
      return p + 1;
    }
    if (p[-1] == '[') {
      if (*p == '^') p++;
      do {
        if (*p == '\0') throw std::runtime_error("malformed");
        if (*(p++) == '%' && *p != '\0') p++;
      } while (*p != ']');
      return p + 1;
    }
    return p;
  }

  static bool MatchClass(int c, int cl) {
    bool res;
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

  static bool MatchBracket(int c, const char* p, const char* ec) {
    bool sig = true;
    if (*(p + 1) == '^') {
      sig = false;
      p++;
    }
    while (++p < ec) {
      if (*p == '%') {
        p++;
        if (MatchClass(c, static_cast<unsigned char>(*p))) return sig;
      } else if (*(p + 1) == '-' && p + 2 < ec) {
        p += 2;
        if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p))
          return sig;
      } else if (static_cast<unsigned char>(*p) == c) {
        return sig;
      }
    }
    return !sig;
  }

  bool Single(int c, const char* p, const char* ep) {
    steps += double(ep - p);
    switch (*p) {
      case '.':
        return true;
      case '%':
        return MatchClass(c, static_cast<unsigned char>(*(p + 1)));
      case '[':
        return MatchBracket(c, p, ep - 1);
      default:
        return static_cast<unsigned char>(*p) == c;
    }
  }

  long MaxExpand(long s, const char* p, const char* ep) {
    long i = 0;
    while (true) {
      if (s + i >= End()) break;
      if (!Single(At(s + i), p, ep)) break;
      i++;
    }
    while (i >= 0) {
      const long res = Match(s + i, ep + 1);
      if (res >= 0) return res;
      i--;
    }
    return -1;
  }

  long MinExpand(long s, const char* p, const char* ep) {
    for (;;) {
      const long res = Match(s, ep + 1);
      if (res >= 0) return res;
      if (s < End() && Single(At(s), p, ep))
        s++;
      else
        return -1;
    }
  }

  long StartCapture(long s, const char* p, long what) {
    steps += 1;
    if (level_ >= LUA_MAXCAPTURES) throw std::runtime_error("too many captures");
    capture_[level_] = {s, what};
    level_++;
    const long res = Match(s, p);
    if (res < 0) level_--;
    return res;
  }

  long EndCapture(long s, const char* p) {
    int l = -1;
    for (int level = level_ - 1; level >= 0; level--) {
      steps += 1;
      if (capture_[level].len == -1) {
        l = level;
        break;
      }
    }
    if (l < 0) throw std::runtime_error("invalid pattern capture");
    capture_[l].len = s - capture_[l].init;
    const long res = Match(s, p);
    if (res < 0) capture_[l].len = -1;
    return res;
  }

  long MatchBalance(long s, const char* p) {
    if (*p == 0 || *(p + 1) == 0) throw std::runtime_error("unbalanced pattern");
    steps += 1;
    if (s >= End() || At(s) != static_cast<unsigned char>(*p)) return -1;
    const int b = static_cast<unsigned char>(*p), e = static_cast<unsigned char>(*(p + 1));
    int cont = 1;
    while (++s < End()) {
      steps += 1;
      if (At(s) == e) {
        if (--cont == 0) return s + 1;
      } else if (At(s) == b) {
        cont++;
      }
    }
    return -1;
  }

  long MatchCapture(long s, int l) {
    l -= '1';
    if (l < 0 || l >= level_ || capture_[l].len == -1)
      throw std::runtime_error("invalid capture index");
    steps += 1;
    // A position capture has no text: its length reads as huge and fails.
    if (capture_[l].len == -2) return -1;
    const long len = capture_[l].len;
    steps += double(len);
    if (End() - s >= len &&
        s_.compare(size_t(capture_[l].init), size_t(len), s_, size_t(s), size_t(len)) == 0)
      return s + len;
    return -1;
  }

  long Match(long s, const char* p) {
  init:
    switch (*p) {
      case '(':
        if (*(p + 1) == ')') return StartCapture(s, p + 2, -2);
        return StartCapture(s, p + 1, -1);
      case ')':
        return EndCapture(s, p + 1);
      case '%':
        switch (*(p + 1)) {
          case 'b':
            s = MatchBalance(s, p + 2);
            if (s < 0) return -1;
            p += 4;
            goto init;
          case 'f': {
            p += 2;
            if (*p != '[') throw std::runtime_error("missing [ after %f");
            const char* ep = ClassEnd(p);
            steps += 2 * double(ep - p);
            const int previous = s == 0 ? 0 : At(s - 1);
            const int current = s < End() ? At(s) : 0;
            if (MatchBracket(previous, p, ep - 1) || !MatchBracket(current, p, ep - 1)) return -1;
            p = ep;
            goto init;
          }
          default:
            if (std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
              s = MatchCapture(s, static_cast<unsigned char>(*(p + 1)));
              if (s < 0) return -1;
              p += 2;
              goto init;
            }
            goto dflt;
        }
      case '\0':
        steps += 1;
        return s;
      case '$':
        if (*(p + 1) == '\0') {
          steps += 1;
          return s == End() ? s : -1;
        }
        goto dflt;
      default:
      dflt : {
        const char* ep = ClassEnd(p);
        const bool m = s < End() && Single(At(s), p, ep);
        switch (*ep) {
          case '?': {
            if (m) {
              const long res = Match(s + 1, ep + 1);
              if (res >= 0) return res;
            }
            p = ep + 1;
            goto init;
          }
          case '*':
            return MaxExpand(s, p, ep);
          case '+':
            return m ? MaxExpand(s + 1, p, ep) : -1;
          case '-':
            return MinExpand(s, p, ep);
          default:
            if (!m) return -1;
            s++;
            p = ep;
            goto init;
        }
      }
    }
  }

  const std::string& s_;
  const char* p_;
  int level_ = 0;
  TCapture capture_[LUA_MAXCAPTURES] = {};
};

std::string RandomPattern(std::mt19937& rng) {
  static const char* const kClasses[] = {"a",  "b", ".", "%a", "%d", "[ab]", "[^a]", "[a-c]",
                                         "%%", "(", ")", "%s", "%W", "[%]]", "-"};
  static const char* const kQuantifiers[] = {"", "", "*", "+", "-", "?"};
  static const char* const kSpecials[] = {"(", ")", "()", "%b()", "%f[a]", "%1", "%2"};
  std::string p = rng() % 4 == 0 ? "^" : "";
  const int items = int(rng() % 8);
  for (int i = 0; i < items; ++i) {
    if (rng() % 4 == 0) {
      p += kSpecials[rng() % std::size(kSpecials)];
    } else {
      const std::string c = kClasses[rng() % std::size(kClasses)];
      p += c == "(" || c == ")" ? "%" + c : c;
      p += kQuantifiers[rng() % std::size(kQuantifiers)];
    }
  }
  if (rng() % 4 == 0) p += "$";
  return p;
}

// A lazy item that stops at a single class, past captures, before items
// that cannot fail: "(.-),", "a-)b%s*", "(%d-)([ab])()".
std::string RandomLazyPattern(std::mt19937& rng) {
  static const char* const kClasses[] = {"a", "b", ".", "%a", "[ab]", "[^a]", "%s", "%%", "-"};
  static const char* const kCaptures[] = {"", "", "(", ")", "()", ")(", "))"};
  static const char* const kSure[] = {"", "", ")", "()", "a*", "b-", ".?", "(", "%s*"};
  std::string p = RandomPattern(rng);
  if (!p.empty() && p.back() == '$') p.pop_back();
  if (rng() % 2 == 0) p += "(";
  p += kClasses[rng() % std::size(kClasses)];
  p += "-";
  p += kCaptures[rng() % std::size(kCaptures)];
  p += kClasses[rng() % std::size(kClasses)];
  for (int i = int(rng() % 3); i > 0; --i) p += kSure[rng() % std::size(kSure)];
  return p;
}

std::string RandomSubject(std::mt19937& rng) {
  static const char kAlphabet[] = "aaab(1) ]-%Z";
  std::string s;
  const int n = int(rng() % 40);
  for (int i = 0; i < n; ++i) {
    const char c = kAlphabet[rng() % (sizeof kAlphabet - 1)];
    s.append(rng() % 5 == 0 ? 1 + rng() % 8 : 1, c);
  }
  return s;
}

TEST(PatternSearchSteps, NeverBelowTheMatchersOwnCount) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::mt19937 rng(12);
  int compared = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string s = RandomSubject(rng);
    const std::string p = round % 4 == 3 ? RandomLazyPattern(rng) : RandomPattern(rng);
    // What the library finds.
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "find");
    lua_pushlstring(L, s.data(), s.size());
    lua_pushlstring(L, p.data(), p.size());
    const bool libraryOk = lua_pcall(L, 2, 2, 0) == 0;
    const bool libraryFound = libraryOk && !lua_isnil(L, -2);
    const size_t libraryFirst = libraryFound ? size_t(lua_tointeger(L, -2)) : 0;
    const size_t libraryLast = libraryFound ? size_t(lua_tointeger(L, -1)) : 0;
    lua_settop(L, 0);
    // A pattern without special characters is searched plainly.
    if (p.find_first_of("^$*+?.([%-") == std::string::npos) continue;
    for (const bool anchorable : {true, false}) {
      CCountingMatcher m(s, p);
      size_t first = 0, last = 0;
      bool ok = true, found = false;
      try {
        found = m.Find(anchorable, first, last);
      } catch (const std::runtime_error&) {
        ok = false;
      }
      if (anchorable) {
        ASSERT_EQ(ok, libraryOk) << "'" << s << "' '" << p << "'";
        ASSERT_EQ(found, libraryFound) << "'" << s << "' '" << p << "'";
        ASSERT_EQ(first, libraryFirst) << "'" << s << "' '" << p << "'";
        ASSERT_EQ(last, libraryLast) << "'" << s << "' '" << p << "'";
        ++compared;
      }
      ASSERT_LE(m.steps, PatternSearchSteps(s, p, anchorable))
          << "'" << s << "' '" << p << "' anchorable " << anchorable;
    }
  }
  EXPECT_GT(compared, 15000);
  lua_close(L);
}

TEST(PatternSearchSteps, MeasuresTheRunsAQuantifierCanTake) {
  const std::string text(100000, 'a');
  std::string csv;
  for (int i = 0; i < 20000; ++i) csv += std::to_string(i * 37) + ",";
  const struct {
    std::string subject, pattern;
    bool anchorable;
    double atMost, atLeast;
  } cases[] = {
      // Runaways: every a* can take the whole text.
      {text, "a*a*a*a*b", true, 1e300, 1e20},
      {std::string(5000, 'a'), "a*a*b", true, 1e300, 1e10},
      // The same pattern over text it can barely enter.
      {std::string(5000, 'b'), "a*a*b", true, 1e6, 0},
      // Short runs of digits keep a split of a long list cheap.
      {csv, "(%d+),", false, 1e8, 0},
      {csv, "^(%d+),(%d+)", true, 1e4, 0},
      // A lazy item stops at the next separator: a split of a long list
      // stays cheap, the same split of text without separators does not.
      {csv, "(.-),", false, 1e8, 0},
      {csv, "(%d-),%s*", false, 1e8, 0},
      {text, "(.-),", false, 1e300, 1e9},
      {text, "a-b", true, 1e300, 1e9},
      // A malformed pattern stops where the library raises its error.
      {text, "a[b", true, 1e6, 0},
  };
  for (const auto& c : cases) {
    const double steps = PatternSearchSteps(c.subject, c.pattern, c.anchorable);
    EXPECT_LE(steps, c.atMost) << c.pattern;
    EXPECT_GE(steps, c.atLeast) << c.pattern;
  }
  // The pattern ends at a zero byte, as the matcher reads it.
  EXPECT_EQ(PatternSearchSteps(text, std::string("b\0a*a*a*", 8), false),
            PatternSearchSteps(text, "b", false));
  EXPECT_EQ(PlainSearchSteps(31, 2), 2.0);
}

}  // namespace
}  // namespace gesk
