#pragma once

#include <cstdint>

namespace gesk {

// Random numbers of the program, all drawn from the one process-wide 15-bit
// generator (CrtRand), so that a seed reproduces an effect.

// Sets the generator to the seed and draws one value that is not used; the
// effects reseed this way before every render so a preview and the apply
// that follows draw the same values.
void ReseedRandom(uint32_t seed);

// One generator value / 32767, in [0, 1].
double RandomUnit();

// mean + sigma * 0.5 * the sum of 48 (RandomUnit() - 0.5): approximately
// normal with standard deviation sigma.
double RandomGaussian(double mean, double sigma);

}  // namespace gesk
