#pragma once

// The composites a canvas view keeps between its full renders, so that the
// next one composites only what changed since.

#include <cstdint>
#include <vector>

#include "image/Image32.h"
#include "image/NRect.h"
#include "image/ReusedImage32.h"
#include "view/ComposePart.h"
#include "view/ComposeStamp.h"

namespace gesk {

class CMangaLayer;

// How the kept composites are drawn: the owner's compositing of part of the
// stack into part of a picture, as CMangaView::ComposePart and ComposeParts
// draw it. Called once per piece or per composite, never per pixel.
class IKeptComposer {
 public:
  using TComposePart = gesk::TComposePart;
  using TBandDone = gesk::TBandDone;
  virtual void ComposePart(CImage32& target, const TComposePart& part, const NRECT& rect,
                           int level, double s, const NRECT& clip) = 0;
  virtual void ComposeParts(CImage32& target, const TComposePart& part, CImage32* next,
                            const TComposePart& nextPart, const NRECT& rect, int level, double s,
                            const NRECT& clip, const TBandDone* done) = 0;

 protected:
  ~IKeptComposer() = default;
};

// The canvas composites one view keeps between full renders.
//
// What it holds. Each composite is of a canvas rect at a mip level, made
// from what its stamp (TComposeStamp) records; its pixels are the level's
// mip pixels from the rect's top-left on. `kept` holds the layers below the
// first one drawn anew each render, [0, end) (the whole stack with the
// checker, the selection and the overlays over it when none is drawn anew);
// `finished` the whole stack over a copy of it, when layers are drawn anew.
// `held` is a kept composite the view moved away from (another zoom or
// place), for a step back; `lower` the layers [0, lower.end) under the kept
// one, made in the same pass when a change of a layer's record redraws most
// of the view. `spare` is the buffer the next kept composite is built in
// when it moves; while the kept one stays put it holds the lower composite.
//
// What makes it stale. Between updates a composite is known only while
// `valid`: then its pixels show its stamp's document at its level and
// rect. An update brings the kept one up to date where its stamp differs
// from the document's now: where the layers' and the selection's journals
// say their pixels changed, and where a layer whose record changed may
// draw, with its clip group. After a scroll it keeps the part still in view
// and composites the canvas scrolled in. A change of the mip level or of
// the stamp's words (a setting every composite reads, the canvas size,
// where the kept layers end) drops it, and so, when it is the whole stack,
// does a change of the stamp's top (what goes over the layers) or of a
// selection its journal cannot follow: it is made whole again, unless the
// held one was made at that level from the same words and is brought up to
// date instead. The finished composite follows the kept one: it is made
// whole when the kept one was made whole or taken from the held one, when
// the top differs, and when the layers drawn anew may have changed
// anywhere. The lower composite is followed by its layers' journals only
// while the kept one stays put; any update that moves or remakes the kept
// one, or takes the held one, drops it. Forget drops everything.
//
// Who writes it. Only Update (and Forget; Reserve sizes the buffers
// alone). A composite whose pixels are moved or replaced is made unknown
// first and its record written after its pixels, so that one refused part
// way (null from Update) is never known with half its record; one redrawn
// in place keeps its old record until the new one is written, and nothing
// between the two can fail. Kept() is read only, by the view's scroll image
// to take pixels from.
class CKeptComposite {
 public:
  using TComposePart = gesk::TComposePart;
  using TBandDone = gesk::TBandDone;

  // A composite and what it was made from.
  struct TKept {
    CReusedImage32 image;
    bool valid = false;
    int level = -1;
    NRECT rect;  // canvas pixels
    TComposeStamp stamp;
  };

  // What one full render asks: the composite of canvas rect `rect` at mip
  // `level` (scale s) as `now` records the document, the layers [0, end)
  // kept (end a group break) of `count`. `topChangedAll` when the layers
  // drawn anew may differ anywhere (preview tiles change in place, a free
  // transform is drawn over the whole picture, or the vector caches changed
  // all over); else `vectorChanges` are the canvas rects where the vector
  // caches changed since the last full composite. With `done`, a composite
  // made whole in one pass hands it each band as ComposeParts does.
  struct TRequest {
    NRECT rect;
    int level = 0;
    double s = 1;
    int end = 0;
    int count = 0;
    const TComposeStamp* now = nullptr;
    bool topChangedAll = false;
    const std::vector<NRECT>* vectorChanges = nullptr;
    const TBandDone* done = nullptr;
  };
  // What it made: `changed`, the part of the composite (in its pixels) that
  // differs from the one the last full render used, and `all` whether all
  // of it may; `bandsDone` whether the composite handed to `done` was made
  // whole in one pass; `composed` whether a composite was made (the kept
  // one brought up to date, or made anew).
  struct TResult {
    NRECT changed;
    bool all = true;
    bool bandsDone = false;
    bool composed = false;
  };

  CKeptComposite() = default;
  CKeptComposite(const CKeptComposite&) = delete;
  CKeptComposite& operator=(const CKeptComposite&) = delete;

  // The whole stack's composite of the request, brought up to date from
  // what is kept; `pieces` gets the rects within `changed` that were
  // composited anew (where the rest of it is the same as before). Null
  // when a picture cannot be had (the composites are then not known).
  CImage32* Update(IKeptComposer& composer, const TRequest& request, std::vector<NRECT>& pieces,
                   TResult& result);
  // Every composite unknown: the next update composites all.
  void Forget();
  bool IsKept() const { return kept_.valid; }
  const TKept& Kept() const { return kept_; }

  // The buffers sized for a composite of w x h, so that renders map no
  // fresh pages; false changes nothing.
  void Reserve(int w, int h);
  // Bytes of the whole buffers of the four pictures.
  int64_t CapacityBytes() const;

  // Updates that took the held composite; kept composites moved within
  // their own buffers after a scroll instead of copied; composites made
  // whole over their canvas rect.
  int64_t HeldUseCount() const { return heldUseCount_; }
  int64_t SlidCount() const { return slidCount_; }
  int64_t WholeCount() const { return wholeCount_; }

  // A canvas rect in mip pixels at scale s, grown by one each way.
  static NRECT MipRectOf(const NRECT& canvas, double s);
  // Where a layer may draw at the level, in mip pixels, as a stamp's
  // `bounds` records it: anywhere for a vector layer, else the tiles of
  // every store of its pyramids at the level, at its place (`stamp` its
  // entry with the record filled in).
  static NRECT LayerBounds(CMangaLayer& layer, const TLayerStamp& stamp, int level, double s);

 private:
  // One update's geometry and what its steps hand on.
  struct TPass;
  // Whether the kept composite can be brought up to date, with where it
  // differs.
  bool KnowsKept(TPass& p);
  // The kept composite at the same rect, redrawn where it changed.
  void RedrawKeptInPlace(TPass& p);
  // The kept composite at another rect (or unknown): what stays in view
  // kept, the rest composited; false when no buffer could be had.
  bool RemakeKept(TPass& p, bool known);
  // A composite made whole in one pass, its bands handed on as made.
  void ComposeWhole(TPass& p, CImage32& target, const TComposePart& part, CImage32* next,
                    const TComposePart& nextPart);
  // The finished composite brought up to date over the kept one; null
  // when no buffer could be had.
  CImage32* UpdateFinished(TPass& p);
  // Whether the finished composite can be brought up to date, with where
  // it differs.
  bool KnowsFinished(TPass& p, bool scrolled);
  // After a scroll: the finished composite's part still in view kept, the
  // rest composited; false when no buffer could be had.
  bool ScrollFinished(TPass& p);
  // Makes the held composite the kept one (and the kept one the held) when
  // it is brought up to date for canvas rect I at the level from `now` more
  // cheaply: it lies at I where the kept one does not, or covers more of I
  // while the kept one covers less than half of it (a scroll builds on the
  // kept one). True when it did.
  bool TakeHeld(const TComposeStamp& now, const NRECT& I, int level, bool finish);
  // Holds the kept composite being replaced (its pixels in spare_ now)
  // unless the held one is to stay, with `now` the stamp of the composite
  // that replaces it.
  void HoldReplaced(const TComposeStamp& now);
  // The kept composite's layers [0, end) brought up to date from `was`
  // (its stamp) to `now` over `pieces` (its pixels) through the lower
  // composite: the lower one refreshed where its own layers changed since
  // its stamp and the layers from its end composited over it; or both made
  // whole in one pass when the lowest layer whose record changed has layers
  // under its clip group and the pieces cover half the picture or more.
  // False, with nothing drawn, when there is no lower composite to use (the
  // caller composites the pieces as before).
  bool ComposeOverLower(const TPass& p, const TComposeStamp& was,
                        const std::vector<NRECT>& pieces);
  // The record of a composite whose pixels were just made.
  static void Record(TKept& c, const TComposeStamp& now, int level, const NRECT& rect);

  TKept kept_;
  TKept finished_;
  // The last kept composite left (a scroll that keeps most of it in view
  // moves it within its buffer and leaves none), unless the one held can
  // still be brought up to date and already covers it at the same level or
  // is of a finer level (which costs more to make again). Taken as the
  // source of the next kept composite where it covers more of it than the
  // kept one does.
  TKept held_;
  CReusedImage32 spare_;
  // Its image is spare_, so it takes no memory of its own; any update that
  // moves or makes the kept composite anew lets it go.
  struct TLower {
    bool valid = false;
    int end = 0;
    int level = -1;
    NRECT rect;
    TComposeStamp stamp;
  } lower_;
  std::vector<NRECT> lowerPieces_;
  // The rects the layers' journals give.
  std::vector<NRECT> journalScratch_;
  int64_t heldUseCount_ = 0;
  int64_t slidCount_ = 0;
  int64_t wholeCount_ = 0;
};

}  // namespace gesk
