// The scene view's distance-dependent steps against the plain tables, on
// every threshold, either side of it and on random distances (the view
// passes the distance's magnitude).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/ReferenceRandom.h"
#include "view/Scene3DView.h"

namespace gesk {
namespace {

struct Row {
  double below, step;
};

double Lookup(const std::vector<Row>& table, double last, double distance) {
  for (const Row& r : table)
    if (distance < r.below) return r.step;
  return last;
}

const std::vector<Row> kZoom = {{10, 1},   {30, 2},   {100, 5},  {400, 10},
                                {600, 15}, {800, 20}, {2000, 40}};
const std::vector<Row> kPan = {{10, 0.1}, {30, 0.25}, {100, 0.5}, {500, 1}, {1000, 2}};
const std::vector<Row> kMove = {{300, 0.25}, {1000, 1}, {3000, 2}};

TEST(Scene3DViewReference, DistanceSteps) {
  std::vector<double> distances = {0.0, 1e9};
  for (const auto* table : {&kZoom, &kPan, &kMove})
    for (const Row& r : *table)
      for (const double d : {r.below, std::nextafter(r.below, 0.0), r.below + 0.5})
        distances.push_back(d);
  refrandom::Rng rng(5920);
  for (int i = 0; i < refrandom::Cases(2000); ++i) distances.push_back(rng.Real(0, 4000));
  for (const double d : distances) {
    EXPECT_EQ(CScene3DView::ZoomStep(d), Lookup(kZoom, 100, d)) << d;
    EXPECT_EQ(CScene3DView::PanStep(d), Lookup(kPan, 5, d)) << d;
    EXPECT_EQ(CScene3DView::MoveStep(d), Lookup(kMove, 5, d)) << d;
  }
}

}  // namespace
}  // namespace gesk
