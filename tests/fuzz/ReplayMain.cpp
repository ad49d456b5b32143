// Replays fuzz inputs through a target's entry point without libFuzzer: the
// first argument names the target, then every file named on the command line
// and every file in every folder named, in name order. Each input is copied into a buffer of
// exactly its size, and its name is printed before it runs, so a fault shows which input it was.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/ReplayEntries.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const TFuzzEntry* entry = kFuzzEntries;
  while (entry->name && (argc < 2 || std::string(entry->name) != argv[1])) ++entry;
  if (!entry->name) {
    fprintf(stderr, "usage: %s <target> <input or folder>...; the targets:\n", argv[0]);
    for (const TFuzzEntry* e = kFuzzEntries; e->name; ++e) fprintf(stderr, "  %s\n", e->name);
    return 1;
  }
  std::vector<fs::path> inputs;
  for (int i = 2; i < argc; ++i) {
    if (fs::is_directory(argv[i])) {
      for (const auto& e : fs::directory_iterator(argv[i])) {
        if (e.is_regular_file()) inputs.push_back(e.path());
      }
    } else {
      inputs.emplace_back(argv[i]);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  for (const fs::path& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.good() && !in.eof()) {
      fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
    fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), bytes.size());
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    entry->run(exact.get(), bytes.size());
  }
  fprintf(stderr, "%zu inputs replayed\n", inputs.size());
  return 0;
}
