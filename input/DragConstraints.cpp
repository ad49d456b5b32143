// The two small constraints of shape and selection drags.

#include "input/DragConstraints.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/SysHelpers.h"
#include "platform/VirtualKeys.h"

namespace gesk {

void EqualiseMagnitudes(double& a, double& b) {
  const double m = std::max(std::fabs(a), std::fabs(b));
  a = std::copysign(m, a);
  b = std::copysign(m, b);
}

void EqualiseMagnitudes(int& a, int& b) {
  // In 64 bits: |INT_MIN| does not fit an int; such a magnitude stays at
  // INT_MAX.
  const long long m = std::max(std::llabs((long long)a), std::llabs((long long)b));
  const int mag = m > INT32_MAX ? INT32_MAX : int(m);
  a = a < 0 ? -mag : mag;
  b = b < 0 ? -mag : mag;
}

void ConstrainToAxis(double x0, double y0, double& x1, double& y1) {
  if (!IsKeyDown(VK_SHIFT)) return;
  if (std::fabs(y1 - y0) < std::fabs(x1 - x0))
    y1 = y0;
  else
    x1 = x0;
}

void ConstrainToAxis(int x0, int y0, int& x1, int& y1) {
  if (!IsKeyDown(VK_SHIFT)) return;
  if (std::llabs((long long)y1 - y0) < std::llabs((long long)x1 - x0))
    y1 = y0;
  else
    x1 = x0;
}

}  // namespace gesk
