#include "document/Packer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cstring>
#include <vector>

namespace gesk {
namespace {

// A 1 MiB layer-like payload: runs of a few values, as tiles tend to hold.
std::vector<uint8_t> Payload() {
  std::vector<uint8_t> data(1 << 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i / 97) % 5 * 50);
  return data;
}

// A container of 50 small chunks followed by the payload chunk "layer".
std::vector<uint8_t> Container(const std::vector<uint8_t>& payload) {
  const std::string path = "/tmp/kv_bench_packer_" + std::to_string(getpid());
  CPackerEncode enc;
  enc.Open(path);
  for (int i = 0; i < 50; ++i) enc.WriteChunk("small", 5, "c" + std::to_string(i), 1);
  enc.WriteChunk(payload.data(), uint32_t(payload.size()), "layer", 1);
  enc.Close();
  CFileRead file;
  file.Load(path);
  unlink(path.c_str());
  return {file.GetData(), file.GetData() + file.GetSize()};
}

void BM_FindPackerChunk(benchmark::State& state) {
  const std::vector<uint8_t> image = Container(Payload());
  for (auto _ : state) {
    TPackerHeader h;
    std::unique_ptr<uint8_t[]> data;
    benchmark::DoNotOptimize(FindPackerChunk(image, "layer", 1 << 20, h, data));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) << 20);
}
BENCHMARK(BM_FindPackerChunk);

// A 4 MiB chunk that claims to inflate to 4 GiB, asked for by a caller that
// can use 64 MiB: refused from its header.
void BM_FindPackerChunkBeyondLimit(benchmark::State& state) {
  const uint32_t stored = 4u << 20;
  std::vector<uint8_t> image(kPackerHeaderSize + stored, 0);
  const uint32_t fields[] = {stored + kPackerHeaderSize, kPackerZlib, stored, 0xFFFFFFFFu};
  memcpy(image.data(), "PAC ", 4);
  for (int i = 0; i < 4; ++i) {
    for (int b = 0; b < 4; ++b) image[4 + 4 * i + b] = uint8_t(fields[i] >> (8 * b));
  }
  memcpy(image.data() + 68, "layer", 5);
  for (auto _ : state) {
    TPackerHeader h;
    std::unique_ptr<uint8_t[]> data;
    benchmark::DoNotOptimize(FindPackerChunk(image, "layer", 64u << 20, h, data));
  }
}
BENCHMARK(BM_FindPackerChunkBeyondLimit);

// Reference: zlib's own one-call uncompress of the same stream.
void BM_ZlibUncompressReference(benchmark::State& state) {
  const std::vector<uint8_t> payload = Payload();
  std::vector<uint8_t> packed(compressBound(payload.size()));
  uLongf packedSize = packed.size();
  compress(packed.data(), &packedSize, payload.data(), payload.size());
  std::vector<uint8_t> out(payload.size());
  for (auto _ : state) {
    uLongf outSize = out.size();
    benchmark::DoNotOptimize(uncompress(out.data(), &outSize, packed.data(), packedSize));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) << 20);
}
BENCHMARK(BM_ZlibUncompressReference);

}  // namespace
}  // namespace gesk
