#pragma once

// Temporary: goes when the 3D editor's branch and this one meet. What the
// object panel needs of the 3D editor until it has these members itself:
// the placement of a new scene, the default scene, loading an object's
// scene and storing the edited one into an object. The stand-in keeps a
// copy of the object list and camera, as the editor will.

#include "image/NRect.h"

namespace gesk {

class CMangaVector;
class TFormObject3D;

void Object3DSetPlacement(TFormObject3D& form, const NRECT& placement);
void Object3DNewScene(TFormObject3D& form);
void Object3DLoadFromVector(TFormObject3D& form, CMangaVector& object);
void Object3DStoreToVector(TFormObject3D& form, CMangaVector& object);

}  // namespace gesk
