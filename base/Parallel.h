#pragma once

// Work split over the processor's cores (oneTBB underneath). Callers give
// pieces whose results do not depend on which thread runs them or in which
// order, so any thread count gives the same bits.

#include <functional>

namespace gesk {

// Threads engine work uses: the count SetThreadCap set, else the cores the
// process may run on (its affinity mask), capped by KV_THREADS; at least 1.
int ThreadCount();

// Sets the thread count (tests and benchmarks): that many threads run even
// where the process has fewer cores, so results at any count can be checked
// on any machine. 0 goes back to the cores and KV_THREADS. The engine is
// called from one thread at a time: the pool follows the latest call.
void SetThreadCap(int threads);

// Calls body(first, last) over disjoint pieces covering [begin, end), of
// about `grain` each (a piece may be as short as half of it, and the last
// shorter); in parallel when ThreadCount() > 1.
// Returns when every piece is done. Runs inline for a single piece, and when
// called from inside another ParallelFor body. A body's exception (only
// std::bad_alloc is expected) reaches the caller once the other pieces stop.
void ParallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body);

}  // namespace gesk
