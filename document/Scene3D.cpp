#include "document/Scene3D.h"

namespace gesk {

void CScene3D::SetCameraFromObject(const TCameraBlock& block) {
  camera_.rx = block.rx;
  camera_.ry = block.ry;
  camera_.rz = block.rz;
  camera_.angle = block.angle;
  camera_.target = block.target;
  camera_.distance = block.distance;
}

int32_t CScene3D::Pick(const NRECT&, int32_t, int32_t) const { return -1; }

}  // namespace gesk
