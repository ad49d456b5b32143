// The free transform's resamplers: a dense 2000 x 2000 image turned 30
// degrees and scaled 1.5 into a 4000 x 4000 page, nearest and filtered, per
// drawn pixel. Beside them OpenCV's affine warp (transparent border, one
// thread) where the library is installed, and ImageMagick's SRT distortion
// (its time less a plain load).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "ops/FreeTransform.h"

#ifdef KV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace gesk {
namespace {

// Times the same placement through up to three implementations, so that their rows compare
// directly. The sources are built once on first use and kept for the process, and the PNG for
// ImageMagick is written from the same 32-bit pixels. In-process cases loop over one page that is
// drawn over again and again. ImageMagick runs as a shell command and reports its own computed
// time. The angle, the scale and the centre-to-centre placement must agree in all of them.
constexpr int kSource = 2000;
constexpr int kTarget = 4000;
constexpr double kAngle = std::numbers::pi / 6;
constexpr double kScale = 1.5;
// Pixels the turned and scaled source covers.
constexpr double kDrawnMpx = kSource * kScale * kSource * kScale / 1e6;

// Two draws make one colour: hi supplies the bits from 15 up, lo those below, and the mask keeps
// 24. Alpha is fixed at 255, so every source pixel is opaque.
uint32_t NoisePixel() {
  const uint32_t lo = uint32_t(CrtRand()), hi = uint32_t(CrtRand());
  return 0xFF000000u | ((hi << 15 | lo) & 0xFFFFFFu);
}

// A width of 0 marks the image as not yet built. The fixed seed is set right before the fill, so
// the pixels don't depend on which benchmark ran first. Callers share the one image and must not
// change it.
CImageTile32& Source32() {
  static CImageTile32 image;
  if (image.Width() == 0) {
    image.Resize(kSource, kSource);
    CrtSrand(7);
    for (int y = 0; y < kSource; ++y)
      for (int x = 0; x < kSource; ++x) image.SetPixel(x, y, NoisePixel());
  }
  return image;
}

CImageTile8& Source8() {
  static CImageTile8 image;
  if (image.Width() == 0) {
    image.Resize(kSource, kSource);
    CrtSrand(8);
    // The remainder is 0 to 254, so the added 1 gives 1 to 255 and no source pixel is 0.
    for (int y = 0; y < kSource; ++y)
      for (int x = 0; x < kSource; ++x) image.SetPixel(x, y, uint8_t(1 + CrtRand() % 255));
  }
  return image;
}

void Rate(benchmark::State& state) {
  // The counter is multiplied by the iterations and divided by the time. It counts the 9 Mpx
  // drawn, not the 16 Mpx of the page: 90 ms an iteration reads as 100 Mpx/s.
  state.counters["Mpx/s"] =
      benchmark::Counter(kDrawnMpx, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TransformImage32(benchmark::State& state) {
  CImageTile32& src = Source32();
  CImageTile32 dst;
  dst.Resize(kTarget, kTarget);
  TTransformParam param;
  param.interpolate = uint8_t(state.range(0));
  // Once before timing, so that the page's tiles exist.
  TransformImage32(dst, kTarget / 2, kTarget / 2, kAngle, kScale, kScale, src, param);
  for (auto _ : state)
    TransformImage32(dst, kTarget / 2, kTarget / 2, kAngle, kScale, kScale, src, param);
  Rate(state);
}
// The same 0 and 1 choose nearest and linear in OpenCVWarp, so rows with equal arguments form
// pairs.
BENCHMARK(BM_TransformImage32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TransformImage8(benchmark::State& state) {
  CImageTile8& src = Source8();
  CImageTile8 dst;
  dst.Resize(kTarget, kTarget);
  TTransformParam param;
  param.interpolate = uint8_t(state.range(0));
  // Once before timing, so that the page's tiles exist.
  TransformImage8(dst, kTarget / 2, kTarget / 2, kAngle, kScale, kScale, src, param);
  for (auto _ : state)
    TransformImage8(dst, kTarget / 2, kTarget / 2, kAngle, kScale, kScale, src, param);
  Rate(state);
}
BENCHMARK(BM_TransformImage8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef KV_HAVE_OPENCV
// The same placement: the source centre lands on the page centre.
cv::Mat Placement() {
  // OpenCV takes degrees and counts counter-clockwise as positive, hence the conversion and the
  // minus sign. The matrix leaves the source centre (1000, 1000) where it is.
  cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(kSource / 2.0f, kSource / 2.0f),
                                      -kAngle * 180 / std::numbers::pi, kScale);
  // Adding 1000 to both translations carries the centre from (1000, 1000) to (2000, 2000). The
  // matrix holds doubles, so at<double> is required.
  m.at<double>(0, 2) += (kTarget - kSource) / 2.0;
  m.at<double>(1, 2) += (kTarget - kSource) / 2.0;
  return m;
}

void OpenCVWarp(benchmark::State& state, int type) {
  cv::setNumThreads(1);
  cv::Mat src(kSource, kSource, type);
  cv::randu(src, cv::Scalar::all(1), cv::Scalar::all(255));
  // The page must already have its final size and type, because the transparent border leaves
  // pixels outside the source as they were.
  cv::Mat dst(kTarget, kTarget, type, cv::Scalar::all(0));
  const cv::Mat m = Placement();
  const int interpolation = state.range(0) ? cv::INTER_LINEAR : cv::INTER_NEAREST;
  for (auto _ : state)
    cv::warpAffine(src, dst, m, dst.size(), interpolation, cv::BORDER_TRANSPARENT);
  Rate(state);
}

void BM_OpenCVWarp32(benchmark::State& state) { OpenCVWarp(state, CV_8UC4); }
BENCHMARK(BM_OpenCVWarp32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_OpenCVWarp8(benchmark::State& state) { OpenCVWarp(state, CV_8UC1); }
BENCHMARK(BM_OpenCVWarp8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

// Gives the wall time of the whole command, process start included, or -1 if it exits with an
// error.
double Seconds(const std::string& command) {
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The 32-bit source as a PNG, written through a PAM by ImageMagick.
std::string SourcePng() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string pam = (dir / "kv_bench_transform.pam").string();
  const std::string png = (dir / "kv_bench_transform.png").string();
  std::ofstream out(pam, std::ios::binary);
  out << "P7\nWIDTH " << kSource << "\nHEIGHT " << kSource
      << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  CImageTile32& src = Source32();
  std::vector<char> row(size_t(kSource) * 4);
  for (int y = 0; y < kSource; ++y) {
    for (int x = 0; x < kSource; ++x) {
      const uint32_t p = src.GetPixel(x, y);
      // PAM wants the bytes as R, G, B, A, while the pixel holds alpha on top: 0xFF204060 is
      // written as 20 40 60 FF.
      row[size_t(x) * 4 + 0] = char(p >> 16);
      row[size_t(x) * 4 + 1] = char(p >> 8);
      row[size_t(x) * 4 + 2] = char(p);
      row[size_t(x) * 4 + 3] = char(p >> 24);
    }
    out.write(row.data(), std::streamsize(row.size()));
  }
  // Closing flushes the stream; convert would otherwise read a file cut short.
  out.close();
  if (Seconds("convert '" + pam + "' '" + png + "'") < 0) return {};
  return png;
}

void BM_MagickDistortSRT(benchmark::State& state) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) {
    state.SkipWithError("ImageMagick's convert is missing");
    return;
  }
  const std::string png = SourcePng();
  if (png.empty()) {
    state.SkipWithError("the source picture could not be written");
    return;
  }
  const std::string load = "convert -limit thread 1 '" + png + "'";
  for (auto _ : state) {
    // Loading and decoding the PNG is timed afresh in each iteration and taken off the full run,
    // which leaves the distortion.
    const double plain = Seconds(load + " null:");
    // SRT turns about the image centre, and a viewport starting at -1000, -1000 puts that centre
    // at (2000, 2000), as in the other cases.
    const double full =
        Seconds(load +
                " -virtual-pixel transparent -interpolate bilinear -define "
                "distort:viewport=4000x4000-1000-1000 -distort SRT \"1.5 30\" null:");
    // Noise between two runs can make the difference zero or negative; the floor of one
    // microsecond keeps the rate finite.
    state.SetIterationTime(std::max(full - plain, 1e-6));
  }
  Rate(state);
}
BENCHMARK(BM_MagickDistortSRT)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gesk
