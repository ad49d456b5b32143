#pragma once

// Input sequences made from seeds whose records enter one hash per sequence,
// checked against the hashes a file keeps. The environment's knobs are read
// under a prefix: <prefix>SEQUENCES=<n> and <prefix>FIRST=<seed> choose other
// sequences (those the file holds are still checked), <prefix>DUMP=<file>
// writes every record, for a diff between two builds, and <prefix>WRITE=1
// writes the file anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/DocumentState.h"

namespace gesk {

// run(seed, dump) plays one sequence, appending its records to dump when
// that is not null, and gives back its event count and hash.
struct TSequenceResult {
  int events = 0;
  uint64_t hash = 0;
};

template <class Run>
void CheckRecordedSequences(const std::string& prefix, const char* hashes, int count, Run run) {
  const auto knob = [&prefix](const char* name) { return std::getenv((prefix + name).c_str()); };
  int sequences = count, first = 0;
  if (const char* n = knob("SEQUENCES")) sequences = std::max(1, std::atoi(n));
  if (const char* n = knob("FIRST")) first = std::max(0, std::atoi(n));
  const char* dumpPath = knob("DUMP");
  std::string dump;
  std::vector<std::string> lines;
  int events = 0;
  for (int seed = first; seed < first + sequences; ++seed) {
    if (dumpPath != nullptr) testing_doc::Add(dump, "sequence %d\n", seed);
    const TSequenceResult r = run(seed, dumpPath != nullptr ? &dump : nullptr);
    events += r.events;
    char line[64];
    std::snprintf(line, sizeof line, "%d %d %016" PRIx64, seed, r.events, r.hash);
    lines.push_back(line);
  }
  if (dumpPath != nullptr) std::ofstream(dumpPath) << dump;
  if (const char* write = knob("WRITE"); write != nullptr && *write == '1') {
    std::ofstream out(hashes);
    for (const std::string& l : lines) out << l << '\n';
  }
  std::ifstream in(hashes);
  ASSERT_TRUE(in.good()) << hashes;
  std::vector<std::string> kept;
  for (std::string l; std::getline(in, l);) kept.push_back(l);
  int differences = 0;
  for (int i = 0; i < sequences; ++i) {
    const size_t seed = size_t(first + i);
    if (seed >= kept.size()) break;
    if (lines[size_t(i)] != kept[seed]) {
      ++differences;
      ADD_FAILURE() << "sequence " << seed << ": " << lines[size_t(i)] << ", recorded "
                    << kept[seed];
    }
  }
  EXPECT_EQ(differences, 0) << "of " << lines.size() << " sequences, " << events << " events";
}

}  // namespace gesk
