// Temporary: goes when the 3D editor's branch and this one meet.

#include "ui/dialogs/StandIns_i63b.h"

#include "base/CallLog.h"
#include "document/MangaVector.h"
#include "document/Object3D.h"
#include "document/Scene3D.h"
#include "ui/dialogs/Object3DWin.h"

namespace gesk {

namespace {

// The list stands before the scene because the scene is given a pointer to it: members are built
// in this order and destroyed in reverse, so the list outlives the scene.
struct TEditorScene {
  CObjects3DList list;
  CScene3D scene;
  NRECT placement;
  TEditorScene() { scene.SetObjects(&list); }
};

// One scene serves all forms, which is why the functions below ignore their form argument. It is
// built at the first call.
TEditorScene& Scene() {
  static TEditorScene scene;
  return scene;
}

}  // namespace

void Object3DSetPlacement(TFormObject3D&, const NRECT& placement) {
  Scene().placement = placement;
  StandInCalls().Add("TFormObject3D::SetPlacement",
                     {double(placement.x), double(placement.y), double(placement.width),
                      double(placement.height)});
}

// Empties the object list only; the camera and the placement stay as they were.
void Object3DNewScene(TFormObject3D&) {
  Scene().list.Clear();
  StandInCalls().Add("TFormObject3D::NewScene");
}

void Object3DLoadFromVector(TFormObject3D&, CMangaVector& object) {
  if (object.GetObjects3D()) Scene().list.CopyFrom(*object.GetObjects3D());
  Scene().scene.CopyFrom(object.GetCamera3D());
  Scene().placement = object.GetRect();
  StandInCalls().Add("TFormObject3D::LoadFromVector");
}

// The counterpart of loading, except that the placement is not written back. An object without a
// list of its own receives just the camera.
void Object3DStoreToVector(TFormObject3D&, CMangaVector& object) {
  if (object.GetObjects3D()) object.GetObjects3D()->CopyFrom(Scene().list);
  object.GetCamera3D().CopyFrom(Scene().scene);
  StandInCalls().Add("TFormObject3D::StoreToVector");
}

}  // namespace gesk
