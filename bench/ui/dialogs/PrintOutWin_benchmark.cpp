// Printing an A4 page at 600 dpi into a PDF file: a page dense with colour
// (goal: under 5 s) and a page that is white but for one band (goal: under
// a tenth of the dense one).

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/CrtRandom.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "ui/PrinterMetrics.h"
#include "ui/dialogs/PrintOutWin.h"

namespace gesk {
namespace {

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "kelvor";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// A4 at 600 dpi: 4961 x 7016. dense fills it with random colour; otherwise
// only rows 3000 .. 3099 carry ink.
void MakeDocument(CMangaEngine& engine, bool dense) {
  CImage32 image(4961, 7016);
  image.Fill(0xFFFFFFFFu);
  CCrtGenerator random(7);
  const int top = dense ? 0 : 3000, bottom = dense ? 7016 : 3100;
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = image.RowAddress(y);
    for (int x = 0; x < 4961; ++x) {
      const uint32_t first = 0xFF000000u | uint32_t(random.Next()) << 9;
      const uint32_t second = uint32_t(random.Next());
      row[x] = first | second;
    }
  }
  engine.CreateFromBitmap32(image);
  engine.SetDpi(600);
}

void PrintPage(benchmark::State& state, bool dense) {
  App();
  CMangaSystem system;
  CMangaEngine engine(nullptr, &system);
  MakeDocument(engine, dense);
  const std::string path = (std::filesystem::temp_directory_path() / "kv_bench_print.pdf").string();
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    TPageMetrics metrics{};
    GetPrinterPageMetrics(metrics, printer);
    CQtPrintTarget target(printer);
    benchmark::DoNotOptimize(PrintDocument(target, engine, PrintPageOf(metrics), 0, nullptr));
  }
  std::remove(path.c_str());
}

void BM_PrintDenseA4Page(benchmark::State& state) { PrintPage(state, true); }
void BM_PrintOneBandA4Page(benchmark::State& state) { PrintPage(state, false); }

BENCHMARK(BM_PrintDenseA4Page)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintOneBandA4Page)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace gesk
