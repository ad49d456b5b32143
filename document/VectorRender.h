#pragma once

// Thick straight lines of the vector objects' guides: a line drawn two or
// three times one pixel apart.

#include <cstdint>

namespace gesk {

class CImage32;

// 2H adds a copy one pixel up, 2V one pixel left; 3H copies one up and one
// down, 3V one left and one right.
void DrawLine2H(CImage32& target, double x0, double y0, double x1, double y1, uint32_t color,
                int opacity);
void DrawLine2V(CImage32& target, double x0, double y0, double x1, double y1, uint32_t color,
                int opacity);
void DrawLine3H(CImage32& target, double x0, double y0, double x1, double y1, uint32_t color,
                int opacity);
void DrawLine3V(CImage32& target, double x0, double y0, double x1, double y1, uint32_t color,
                int opacity);

}  // namespace gesk
