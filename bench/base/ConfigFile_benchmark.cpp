#include <benchmark/benchmark.h>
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

// Loading stays linear in the number of values: the time per value is about
// the same for every size, a small multiple of the parser's own.
void BM_ConfigLoad(benchmark::State& state) {
  const std::string path = SettingsFile(int(state.range(0)));
  for (auto _ : state) {
    gesk::CConfigFile store;
    benchmark::DoNotOptimize(store.Load(path));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  unlink(path.c_str());
}
BENCHMARK(BM_ConfigLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
  const std::string path = SettingsFile(int(state.range(0)));
  for (auto _ : state) {
    TiXmlDocument doc;
    benchmark::DoNotOptimize(gesk::XmlLoadFile(doc, path));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  unlink(path.c_str());
}
BENCHMARK(BM_XmlParseReference)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
