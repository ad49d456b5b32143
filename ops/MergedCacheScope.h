#pragma once

#include "document/MangaEngine.h"

namespace gesk {

// Empties the document's cache of merged rows when the scope ends, however it
// ends. A fill that runs out of memory part way must not leave rows behind:
// nothing else empties the cache, so the next fill would read the page as it
// was before later edits.
class CMergedCacheScope {
 public:
  explicit CMergedCacheScope(CMangaEngine& doc) : doc_(doc) {}
  ~CMergedCacheScope() { doc_.ClearMergedCache(); }
  CMergedCacheScope(const CMergedCacheScope&) = delete;
  CMergedCacheScope& operator=(const CMergedCacheScope&) = delete;

 private:
  CMangaEngine& doc_;
};

}  // namespace gesk
