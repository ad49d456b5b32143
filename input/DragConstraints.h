#pragma once

// The two small constraints of shape and selection drags: a square or
// circular drag, and a drag kept to one axis while Shift is down.

namespace gesk {

// Gives the smaller of |a| and |b| the larger magnitude, keeping its sign.
void EqualiseMagnitudes(double& a, double& b);
void EqualiseMagnitudes(int& a, int& b);
// While Shift is down the end (x1, y1) keeps to the drag's longer axis from
// (x0, y0): horizontal when |y1 - y0| < |x1 - x0|, else vertical.
void ConstrainToAxis(double x0, double y0, double& x1, double& y1);
void ConstrainToAxis(int x0, int y0, int& x1, int& y1);

}  // namespace gesk
