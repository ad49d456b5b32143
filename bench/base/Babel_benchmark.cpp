#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/Babel.h"
#include "base/CrtRandom.h"

namespace {

constexpr size_t kTextBytes = 10 * 1024 * 1024;

// Ten megabytes of Shift_JIS text shaped like captions and layer names:
// hiragana, katakana, JIS level 1 kanji, full-width punctuation, half-width
// katakana and ASCII words with line breaks.
const std::string& MixedJapaneseText() {
  static const std::string text = [] {
    gesk::CrtSrand(932);
    std::string s;
    s.reserve(kTextBytes + 8);
    while (s.size() < kTextBytes) {
      const int kind = gesk::CrtRand() % 10;
      const int r = gesk::CrtRand();
      if (kind < 4) {  // hiragana
        s += '\x82';
        s += static_cast<char>(0x9F + r % 83);
      } else if (kind < 6) {  // katakana
        s += '\x83';
        s += static_cast<char>(0x40 + r % 62);
      } else if (kind < 8) {  // kanji, rows 0x889F..0x97FC
        s += static_cast<char>(0x89 + r % 14);
        s += static_cast<char>(0x40 + r % 60);
      } else if (kind == 8) {  // punctuation or half-width katakana
        s += r % 2 ? std::string("\x81\x42") : std::string(1, static_cast<char>(0xB1 + r % 40));
      } else {
        s += r % 8 ? "Layer 12 " : "\n";
      }
    }
    s.resize(kTextBytes);
    if (static_cast<unsigned char>(s.back()) >= 0x81) s.back() = ' ';
    return s;
  }();
  return text;
}

void BM_SjisToUtf8ToSjis(benchmark::State& state) {
  const std::string& sjis = MixedJapaneseText();
  for (auto _ : state) {
    std::string back = babel::convert_utf8_to_sjis(babel::convert_sjis_to_utf8(sjis));
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sjis.size());
}
BENCHMARK(BM_SjisToUtf8ToSjis)->Unit(benchmark::kMillisecond);

// The same text as the program meets it: one short text (a name, a caption,
// an attribute) per call, here one line per call.
void BM_SjisToUtf8ToSjisByLine(benchmark::State& state) {
  const std::string& sjis = MixedJapaneseText();
  std::vector<std::string> lines;
  for (size_t start = 0; start < sjis.size();) {
    const size_t end = std::min(sjis.find('\n', start), sjis.size());
    lines.push_back(sjis.substr(start, end - start));
    start = end + 1;
  }
  for (auto _ : state) {
    for (const std::string& line : lines) {
      std::string back = babel::convert_utf8_to_sjis(babel::convert_sjis_to_utf8(line));
      benchmark::DoNotOptimize(back.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sjis.size());
  state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_SjisToUtf8ToSjisByLine)->Unit(benchmark::kMillisecond);

void BM_SjisToUtf8(benchmark::State& state) {
  const std::string& sjis = MixedJapaneseText();
  for (auto _ : state) {
    std::string utf8 = babel::convert_sjis_to_utf8(sjis);
    benchmark::DoNotOptimize(utf8.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sjis.size());
}
BENCHMARK(BM_SjisToUtf8)->Unit(benchmark::kMillisecond);

void BM_Utf8ToSjis(benchmark::State& state) {
  const std::string utf8 = babel::convert_sjis_to_utf8(MixedJapaneseText());
  for (auto _ : state) {
    std::string sjis = babel::convert_utf8_to_sjis(utf8);
    benchmark::DoNotOptimize(sjis.data());
  }
  // Counted in Shift_JIS bytes, like the figures above.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MixedJapaneseText().size());
}
BENCHMARK(BM_Utf8ToSjis)->Unit(benchmark::kMillisecond);

// Reference: copying the same text into a fresh string.
void BM_MemcpyReference(benchmark::State& state) {
  const std::string& sjis = MixedJapaneseText();
  for (auto _ : state) {
    std::string copy(sjis.size(), '\0');
    std::memcpy(copy.data(), sjis.data(), sjis.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sjis.size());
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond);

}  // namespace
