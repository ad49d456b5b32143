// Writing and reading a layer of 1,000 objects (strokes of 200 samples,
// polygons, lines and 10 image objects) in the exchange file's form, beside
// TinyXML's own parse and print of the same text. Goal: reading the objects
// from the parsed text, with the thumbnails timed apart, within 2x the parse.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cmath>
#include <string>

#include "base/XmlHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "vector/VectorFile.h"
#include "vector/VectorXml.h"

namespace gesk {
namespace {

struct TPage {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  CMangaLayer* layer = nullptr;
  TPage() {
    engine.ResetDocument(2000, 3000);
    int32_t index = -1;
    layer = engine.InsertVectorLayer(index);
  }
};

// 600 strokes, 200 polygons, 190 lines, 10 images of 64 x 64.
void FillLayer(TPage& page) {
  for (int i = 0; i < 1000; ++i) {
    CMangaVector& v = *page.engine.InsertVectorObject(page.layer, i);
    v.SetColor(0xFF000000u | uint32_t(i * 2654435761u >> 8));
    if (i % 100 == 99) {
      CImage32 picture(64, 64);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          picture.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4 << 8 | y * 4 | i));
      v.SetImage(picture, 11);
      v.SetPosition(i, i / 2);
    } else if (i % 5 < 3) {
      std::vector<CStrokePoint> samples(200);
      for (int k = 0; k < 200; ++k)
        samples[k] = {i + k * 1.37, 500 + 40 * std::sin(k * 0.1), 0.5 + 0.5 * std::cos(k * 0.05)};
      v.SetStroke(samples, 4.5, 0.2, true);
    } else {
      std::vector<CVector2<double>> points(12);
      for (int k = 0; k < 12; ++k)
        points[k] = {i + 30 * std::cos(k * 0.5), 800 + 30 * std::sin(k * 0.5)};
      if (i % 5 == 3)
        v.SetPolygon(points, i % 2 == 0, 0.6);
      else
        v.SetLine(points, false, 0.5, 3);
    }
  }
}

std::string Print(const TiXmlDocument& xml) {
  TiXmlPrinter printer;
  xml.Accept(&printer);
  return printer.Str();
}

const std::string& LayerText() {
  static const std::string text = [] {
    TPage page;
    FillLayer(page);
    TiXmlDocument xml;
    BuildVectorFileXml(2000, 3000, *page.layer, xml);
    return Print(xml);
  }();
  return text;
}

void BM_WriteLayer(benchmark::State& state) {
  TPage page;
  FillLayer(page);
  for (auto _ : state) {
    TiXmlDocument xml;
    BuildVectorFileXml(2000, 3000, *page.layer, xml);
    benchmark::DoNotOptimize(Print(xml));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LayerText().size()));
}
BENCHMARK(BM_WriteLayer)->Unit(benchmark::kMillisecond);

void BM_TinyXmlPrint(benchmark::State& state) {
  TiXmlDocument xml;
  xml.Parse(LayerText().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(Print(xml));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LayerText().size()));
}
BENCHMARK(BM_TinyXmlPrint)->Unit(benchmark::kMillisecond);

void BM_TinyXmlParse(benchmark::State& state) {
  for (auto _ : state) {
    TiXmlDocument xml;
    xml.Parse(LayerText().c_str());
    benchmark::DoNotOptimize(xml.FirstChild());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LayerText().size()));
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond);

// The objects from the parsed text into an empty layer (the reader's own
// thumbnail calls included; they are timed apart below).
void BM_ReadObjects(benchmark::State& state) {
  TiXmlDocument xml;
  xml.Parse(LayerText().c_str());
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<TPage>();
    state.ResumeTiming();
    if (!ReadVectorFileXml(*page->layer, xml, nullptr, nullptr)) state.SkipWithError("read");
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadObjects)->Unit(benchmark::kMillisecond);

// The thumbnails the reader draws: every object's and the layer's.
void BM_ReadThumbnails(benchmark::State& state) {
  TPage page;
  TiXmlDocument xml;
  xml.Parse(LayerText().c_str());
  ReadVectorFileXml(*page.layer, xml, nullptr, nullptr);
  CVectorList& list = page.layer->GetVectorList();
  for (auto _ : state) {
    for (int i = 0; i < list.GetCount(); ++i) {
      list.GetItem(i)->ResetThumbnail();
      list.GetItem(i)->UpdateThumbnail();
    }
    page.layer->ResizeThumbnails();
    page.layer->UpdateThumbnail();
  }
}
BENCHMARK(BM_ReadThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
