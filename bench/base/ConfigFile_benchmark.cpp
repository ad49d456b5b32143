#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/ConfigFile.h"
#include "base/XmlHelpers.h"

namespace {

// A settings file of n values in one section, written once per size.
std::string SettingsFile(int n) {
  const std::string path =
      "/tmp/kv_bench_config_" + std::to_string(getpid()) + "_" + std::to_string(n) + ".xml";
  std::string xml = "<Config><Section>";
  for (int i = 0; i < n; ++i) xml += "<Key" + std::to_string(i) + " type=\"num\" value=\"1\"/>";
  xml += "</Section></Config>";
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(xml.data(), 1, xml.size(), f);
  fclose(f);
  return path;
}

// The heap keeps what it is given back and serves large blocks from itself.
// By default it returns the top of the heap to the system once more than
// 128 KB lie free there, and which of a load's frees ends up at the top
// depends on the order of its blocks: a run then pays for faulting the same
// pages in again on every iteration (several times the parse itself) or
// not at all, by chance, and the figures compare luck. Set at the start of
// every benchmark here, the loads and the reference parse run on the same
// steady heap.
void SteadyHeap() {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

// Warmed up and run for at least two seconds: at the largest size a first
// pass takes longer than the default half second, and a figure of that
// one pass over memory the process never had times the system's page faults.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->MinWarmUpTime(0.5)->MinTime(2.0);
  b->Unit(benchmark::kMillisecond);
}

// Loading stays linear in the number of values: the time per value is about
// the same for every size, a small multiple of the parser's own.
void BM_ConfigLoad(benchmark::State& state) {
  SteadyHeap();
  const std::string path = SettingsFile(int(state.range(0)));
  for (auto _ : state) {
    gesk::CConfigFile store;
    benchmark::DoNotOptimize(store.Load(path));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  unlink(path.c_str());
}
BENCHMARK(BM_ConfigLoad)->Apply(Sizes);

// A 100 MB settings file is refused by its size, before any of it is read.
void BM_ConfigLoadOversized(benchmark::State& state) {
  const std::string path = SettingsFile(10);
  truncate(path.c_str(), 100 << 20);
  for (auto _ : state) {
    gesk::CConfigFile store;
    benchmark::DoNotOptimize(store.Load(path));
  }
  unlink(path.c_str());
}
BENCHMARK(BM_ConfigLoadOversized)->Unit(benchmark::kMicrosecond);

// Reference: parsing the same file into a TinyXML document.
void BM_XmlParseReference(benchmark::State& state) {
  SteadyHeap();
  const std::string path = SettingsFile(int(state.range(0)));
  for (auto _ : state) {
    TiXmlDocument doc;
    benchmark::DoNotOptimize(gesk::XmlLoadFile(doc, path));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  unlink(path.c_str());
}
BENCHMARK(BM_XmlParseReference)->Apply(Sizes);

}  // namespace
