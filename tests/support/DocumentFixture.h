#pragma once

// A document with its settings for tests, layer inserts by kind, the
// message language held for a scope, and a progress listener that lets
// every report through and notes whether the document was reshaping.

#include <cstdint>

#include "base/MessageText.h"
#include "base/Progress.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"

namespace gesk::testing_doc {

struct Doc {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
};

inline CMangaLayer* InsertLayer(CMangaEngine& e, int kind) {
  int32_t index = -1;
  switch (kind) {
    case kLayer32:
      return e.InsertLayer32(index);
    case kLayer8:
      return e.InsertLayer8(index);
    case kLayer1:
      return e.InsertLayer1(index);
    default:
      return e.InsertVectorLayer(index);
  }
}

class LanguageScope {
 public:
  explicit LanguageScope(int language) : saved_(GetLanguageOption()->languageIndex) {
    GetLanguageOption()->languageIndex = language;
  }
  ~LanguageScope() { GetLanguageOption()->languageIndex = saved_; }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  int saved_;
};

// While it lives, the throttle's clock jumps a second per look, so every
// report reaches Report(), which counts it and whether the watched document
// was reshaping then.
class ReshapeWatch {
 public:
  explicit ReshapeWatch(const CMangaEngine& e) {
    // The clock runs on from the last watch: restarting it would repeat the
    // tick the throttle let through last, and hold back the first report.
    State() = {&e, 0, 0, State().clock};
    SetProgressClock(&Clock);
  }
  ~ReshapeWatch() {
    SetProgressClock(nullptr);
    State().engine = nullptr;
  }
  ReshapeWatch(const ReshapeWatch&) = delete;
  ReshapeWatch& operator=(const ReshapeWatch&) = delete;

  static int32_t Report(TProgressInfo) {
    ++State().reports;
    State().reshaping += State().engine->IsReshaping() ? 1 : 0;
    return 1;
  }
  int Reports() const { return State().reports; }
  int ReshapingReports() const { return State().reshaping; }

 private:
  struct TState {
    const CMangaEngine* engine;
    int reports, reshaping;
    uint32_t clock;
  };
  static TState& State() {
    static TState state{};
    return state;
  }
  static uint32_t Clock() { return State().clock += 1000; }
};

}  // namespace gesk::testing_doc
