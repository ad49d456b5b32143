/*
 * Provides seeding, uniform and near-normal values over the shared CrtRand generator.
 */
#include "image/Random.h"

#include "base/CrtRandom.h"

namespace gesk {

void ReseedRandom(uint32_t seed) {
  CrtSrand(seed);
  CrtRand();
}

double RandomUnit() { return CrtRand() * (1.0 / 32767.0); }

double RandomGaussian(double mean, double sigma) {
  double sum = 0.0;
  // Each term has variance near 1/12, so 48 give about 4, a deviation of 2 that the factor 0.5
  // undoes.
  for (int i = 0; i < 48; ++i) sum += RandomUnit() - 0.5;
  return mean + sigma * 0.5 * sum;
}

}  // namespace gesk
