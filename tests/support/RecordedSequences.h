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

// The lines "<seed> <events> <hash>" of the sequences played, and their
// events in all.
struct TSequenceLines {
  std::vector<std::string> lines;
  int events = 0;
};

// Plays the sequences first .. first + count - 1, each one's records after a
// line "sequence <seed>" in dump when that is not null.
template <class Run>
TSequenceLines PlaySequences(int first, int count, std::string* dump, Run run) {
  TSequenceLines played;
  for (int seed = first; seed < first + count; ++seed) {
    if (dump != nullptr) testing_doc::Add(*dump, "sequence %d\n", seed);
    const TSequenceResult r = run(seed, dump);
    played.events += r.events;
    char line[64];
    std::snprintf(line, sizeof line, "%d %d %016" PRIx64, seed, r.events, r.hash);
    played.lines.push_back(line);
  }
  return played;
}

// Compares the lines played from seed first on with those the file keeps
// for the same seeds, after writing the file anew with them when write is
// set. A sequence the file does not hold is not checked, unless wholeFile
// asks the file to hold exactly the sequences played.
inline void CompareWithKept(const char* hashes, const TSequenceLines& played, int first, bool write,
                            bool wholeFile) {
  if (write) {
    std::ofstream out(hashes);
    for (const std::string& l : played.lines) out << l << '\n';
  }
  std::ifstream in(hashes);
  ASSERT_TRUE(in.good()) << hashes;
  std::vector<std::string> kept;
  for (std::string l; std::getline(in, l);) kept.push_back(l);
  if (wholeFile) {
    ASSERT_EQ(kept.size(), played.lines.size());
  }
  int differences = 0;
  for (size_t i = 0; i < played.lines.size(); ++i) {
    const size_t seed = size_t(first) + i;
    if (seed >= kept.size()) break;
    if (played.lines[i] != kept[seed]) {
      ++differences;
      ADD_FAILURE() << "sequence " << seed << ": " << played.lines[i] << ", recorded "
                    << kept[seed];
    }
  }
  EXPECT_EQ(differences, 0) << "of " << played.lines.size() << " sequences, " << played.events
                            << " events";
}

template <class Run>
void CheckRecordedSequences(const std::string& prefix, const char* hashes, int count, Run run) {
  const auto knob = [&prefix](const char* name) { return std::getenv((prefix + name).c_str()); };
  int sequences = count, first = 0;
  if (const char* n = knob("SEQUENCES")) sequences = std::max(1, std::atoi(n));
  if (const char* n = knob("FIRST")) first = std::max(0, std::atoi(n));
  const char* dumpPath = knob("DUMP");
  std::string dump;
  const TSequenceLines played =
      PlaySequences(first, sequences, dumpPath != nullptr ? &dump : nullptr, run);
  if (dumpPath != nullptr) std::ofstream(dumpPath) << dump;
  const char* write = knob("WRITE");
  CompareWithKept(hashes, played, first, write != nullptr && *write == '1', false);
}

}  // namespace gesk
