// Reading a mesh of 1,000,000 triangles as OBJ and as MQO, beside a plain
// scan of the same file that converts every number with strtod: the
// readers' goal is to stay within 3x of the scan.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/FileRead.h"
#include "vector/MqoModel.h"
#include "vector/ObjModel.h"

namespace gesk {
namespace {

// A wavy grid of 1001 x 501 vertices: 1000 x 500 cells of two triangles.
constexpr int kCols = 1001, kRows = 501;

// Gives (0..96) * 0.37 - 11.5, so heights run from -11.5 to 24.02 and the files hold both signs
// and fractions. For i = 1, j = 2 the remainder is 33 and the height 0.71.
double Height(int i, int j) { return double((i * 7 + j * 13) % 97) * 0.37 - 11.5; }

// The process id keeps two runs at the same time from sharing a file; it stays the same within a
// run, so the cleanup can rebuild the name.
std::string ScratchPath(const char* ext) {
  return "/tmp/kv_bench_model_" + std::to_string(getpid()) + ext;
}

// The static's initializer writes the file on the first call only; the reader and the scan then
// work on the same bytes.
const std::string& ObjPath() {
  static const std::string path = [] {
    const std::string p = ScratchPath(".obj");
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fprintf(f, "# grid\no grid\n");
    for (int i = 0; i < kRows; ++i)
      for (int j = 0; j < kCols; ++j)
        std::fprintf(f, "v %.6f %.6f %.6f\n", j * 1.5, Height(i, j), i * -1.25);
    for (int i = 0; i + 1 < kRows; ++i)
      for (int j = 0; j + 1 < kCols; ++j) {
        // OBJ counts vertices from 1, hence the + 1. The first cell has a = 1, b = 2, c = 1002, d
        // = 1003 and gives triangles 1 2 1003 and 1 1003 1002, which share the diagonal a-d.
        const int a = i * kCols + j + 1, b = a + 1, c = a + kCols, d = c + 1;
        std::fprintf(f, "f %d %d %d\nf %d %d %d\n", a, b, d, a, d, c);
      }
    std::fclose(f);
    return p;
  }();
  return path;
}

const std::string& MqoPath() {
  static const std::string path = [] {
    const std::string p = ScratchPath(".mqo");
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fprintf(f, "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nObject \"grid\" {\r\n");
    std::fprintf(f, "\tvertex %d {\r\n", kCols * kRows);
    for (int i = 0; i < kRows; ++i)
      for (int j = 0; j < kCols; ++j)
        std::fprintf(f, "\t\t%.4f %.4f %.4f\r\n", j * 1.5, Height(i, j), i * -1.25);
    // The face count stands before the faces, so it must match what the loops below write: 1000 *
    // 500 * 2 = 1,000,000.
    std::fprintf(f, "\t}\r\n\tface %d {\r\n", (kCols - 1) * (kRows - 1) * 2);
    for (int i = 0; i + 1 < kRows; ++i)
      for (int j = 0; j + 1 < kCols; ++j) {
        // MQO counts vertices from 0, so the first cell is 0, 1, 1001, 1002.
        const int a = i * kCols + j, b = a + 1, c = a + kCols, d = c + 1;
        std::fprintf(f, "\t\t3 V(%d %d %d) M(0)\r\n\t\t3 V(%d %d %d) M(0)\r\n", a, b, d, a, d, c);
      }
    std::fprintf(f, "\t}\r\n}\r\nEof\r\n");
    std::fclose(f);
    return p;
  }();
  return path;
}

struct CCleanup {
  // Runs at program exit, once no benchmark needs the files. It builds the names itself, since
  // ObjPath() or MqoPath() would first write a file that no benchmark had asked for.
  ~CCleanup() {
    std::remove(ScratchPath(".obj").c_str());
    std::remove(ScratchPath(".mqo").c_str());
  }
} cleanup;

template <class Reader>
void ReadModel(benchmark::State& state, const std::string& path, Reader read) {
  for (auto _ : state) {
    CVertices3D vertices;
    CMesh3D faces;
    // The count is checked too, so a reader that reports success on a partial mesh does not pass
    // as a fast one.
    if (!read(path, vertices, faces) || faces.Count() != (kCols - 1) * (kRows - 1) * 2)
      state.SkipWithError("the model did not read");
    benchmark::DoNotOptimize(faces.Count());
  }
}

// The file loaded and every number in it converted with strtod.
void ScanNumbers(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    CFileRead file;
    if (!file.Load(path)) state.SkipWithError("the file did not load");
    const char* p = reinterpret_cast<const char*>(file.GetData());
    const char* end = p + file.GetSize();
    double sum = 0;
    long count = 0;
    while (p < end) {
      const char c = *p;
      if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
        char* next = nullptr;
        sum += std::strtod(p, &next);
        ++count;
        // A lone '-' or '.' converts nothing and leaves next at p; the step of one character keeps
        // the loop moving.
        p = next > p ? next : p + 1;
      } else {
        ++p;
      }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(count);
  }
}

// The path argument is evaluated before the timed loop starts, so writing the file is not
// measured.
void BM_ReadObjModel(benchmark::State& state) { ReadModel(state, ObjPath(), ReadObjModel); }
void BM_ScanObjNumbers(benchmark::State& state) { ScanNumbers(state, ObjPath()); }
void BM_ReadMqoModel(benchmark::State& state) { ReadModel(state, MqoPath(), ReadMqoModel); }
void BM_ScanMqoNumbers(benchmark::State& state) { ScanNumbers(state, MqoPath()); }

BENCHMARK(BM_ReadObjModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanObjNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMqoModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanMqoNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
