#pragma once

#include <cstddef>
#include <cstdint>

namespace gesk {

// One-call zlib wrappers over whole buffers (zlib-wrapped streams, RFC 1950).
// Each succeeds only when the whole stream fitted into the target; on failure
// outLength is 0. Sizes above 4 GiB - 1 are refused.

// Deflate never makes more than about 1032 bytes out of one: a stream that
// claims to expand further is damaged, and its claim must not size an
// allocation.
constexpr uint64_t kMaxInflateRatio = 1032;

// Expands the zlib stream in source into target.
bool ZlibInflateBuffer(const uint8_t* source, size_t sourceLength, uint8_t* target,
                       size_t& outLength, size_t targetCapacity);

// Compresses source at zlib's default level into target. Give a target larger
// than the source (by 64 KiB, say) so that data that does not compress fits.
bool ZlibDeflateBuffer(const uint8_t* source, size_t sourceLength, uint8_t* target,
                       size_t& outLength, size_t targetCapacity);

}  // namespace gesk
