#pragma once

// What the 3D scene editor does to its own copy of a 3D scene object: the
// new scene with its stage, loading from and storing into the object, the
// object, camera and scene commands with the menus' enabling, model import,
// the parameter pages (what they show and how their edits apply), plane
// templates, the status line, the cursor choice and the page picture laid
// under the view. The editor form shows the results and forwards its input.

#include <cstdint>
#include <string>

#include "document/Object3D.h"
#include "document/Scene3D.h"
#include "image/Image32.h"
#include "image/NRect.h"

namespace gesk {

class CMangaEngine;

class CObject3DEditor {
 public:
  static constexpr uint32_t kNewObjectColor = 0xFF40FF40;
  static constexpr uint32_t kStageColor = 0xFFD0D0D0;
  static constexpr int32_t kCountMin = 1, kCountMax = 1024;
  // Counter slots of the list.
  enum : int32_t {
    kCounterCamera = 0,
    kCounterBox = 1,
    kCounterPlane = 2,
    kCounterRoof = 3,
    kCounterStairway = 4
  };
  // Pages of the editor, in the order of its tabs.
  enum : int32_t { kPageCamera = 0, kPageBox, kPagePlane, kPageRoof, kPageStairway, kPageObj };
  // Cursors UpdateCursor chooses.
  enum : int32_t { kCursorDefault = 0, kCursorHand, kCursorSizeAll, kCursorNo };
  // Hover states the status line follows.
  enum : int32_t { kHoverCamera = 0, kHoverTurn = 1, kHoverRefused = 2 };
  // Results of a model import.
  enum : int32_t { kImportDone = 0, kImportUnsupported = 1, kImportFull = 2 };

  CObject3DEditor();
  CObject3DEditor(const CObject3DEditor&) = delete;
  CObject3DEditor& operator=(const CObject3DEditor&) = delete;

  CObjects3DList& Objects() { return objects_; }
  const CObjects3DList& Objects() const { return objects_; }
  CScene3D& Scene() { return scene_; }
  const CScene3D& Scene() const { return scene_; }
  CObject3D* Current() const { return objects_.GetCurrent(); }

  // The object's rectangle on the canvas; the view keeps its aspect.
  NRECT placement{0, 0, 640, 480};
  // The colour later boxes, planes, roofs and stairways take.
  uint32_t newColor = kNewObjectColor;

  // Only the stage "Stage" (364 x 273, counts 4 x 3) on the ground, and the
  // camera reset. The placement is set before.
  void NewScene();
  // Copies of the source list and camera; the viewport and placement from
  // the rectangle.
  void Load(const CObjects3DList& objects, const CScene3D& scene, const NRECT& rect);
  // The edited list and camera into the target; a current camera gives way
  // to object 0.
  void Store(CObjects3DList& objects, CScene3D& scene) const;

  // The object menu's enabling, from the list and the current object.
  struct TObjectMenu {
    bool add = false, addFile = false, convert = false, remove = false, ground = false,
         duplicate = false, billboard = false, billboardChecked = false, toBox = false,
         toPlane = false, toRoof = false, meshOnly = false, properties = false;
  };
  TObjectMenu ObjectMenu() const;
  struct TCameraMenu {
    bool useDefault = false, save = false;
  };
  TCameraMenu CameraMenu() const;

  // Object commands. Each returns false when it did nothing (full list, no
  // current object, or one it does not apply to).
  bool AddBox();
  bool AddPlane();
  bool AddRoof();
  bool AddStairway();
  bool Ground();
  bool ToggleBillboard();
  bool Duplicate();
  bool ConvertToBox();
  bool ConvertToPlane();
  bool ConvertToRoof();
  bool FlipNormals();
  // axis 0 x, 1 y, 2 z; the mirror flips the faces too.
  bool Mirror(int32_t axis);
  bool Rotate90(int32_t axis);
  bool Remove();

  // Reads a ".obj" or ".mqo" file (extension in any case; path UTF-8) into a
  // new model 30 cm high on the ground, named after the file.
  int32_t ImportModel(const std::string& path);
  // The read model added as ImportModel does; false when the list is full
  // or the model cannot be sized (its span, or its width at 30 cm high, is
  // beyond what a double holds).
  bool AddModel(const CVertices3D& vertices, const CMesh3D& faces, const std::string& nameSjis);

  // Camera commands.
  bool SaveCamera();
  bool UseDefaultCamera();
  bool LookAtCurrent();
  void InitCamera();

  // "四畳半", "六畳", "八畳", "4x4m", "16x16m" on the current plane.
  bool ApplyPlaneTemplate(int32_t index);

  // What the page of the current object shows.
  struct TParams {
    int32_t page = -1;    // -1 without a current object
    std::string x, y, z;  // sizes as the page writes them
    int32_t divLong = 1, divShort = 1;
    bool longEnabled = true;
    std::string planeLong, planeShort;  // the plane's cell sizes
    int32_t roofCenter = 50;
    std::string roofCenterText;
    int32_t steps = 1;
    bool defaultCamera = false, defaultEnabled = false;
    int32_t cameraAngle = 90, cameraRoll = 0;
  };
  TParams Params() const;

  // The pages' edits applied to the current object; a value that does not
  // parse stops there, what was taken before it stays. False when the
  // current object is not of the page's type.
  bool ApplyBox(const std::string& x, const std::string& y, const std::string& z,
                const std::string& divLong, const std::string& divShort);
  bool ApplyPlane(const std::string& x, const std::string& z, const std::string& divLong,
                  const std::string& divShort);
  bool ApplyRoof(const std::string& x, const std::string& y, const std::string& z, int32_t center,
                 const std::string& divLong, const std::string& divShort);
  bool ApplyStairway(const std::string& x, const std::string& y, const std::string& z,
                     const std::string& steps, const std::string& divLong,
                     const std::string& divShort);
  // One size of a model typed (axis 0..2); with the aspect kept the other two
  // follow. The three sizes as the page then shows them come back.
  bool EditMeshSize(int32_t axis, const std::string& text, bool keepAspect, std::string out[3]);
  bool ApplyMeshSize(const std::string& x, const std::string& y, const std::string& z);
  // The scene camera's view angle and roll, and the current camera's
  // default mark (it can move to this camera, never be cleared).
  bool ApplyCamera(int32_t angle, int32_t roll, bool defaultCamera);
  // The scene camera into the current camera object.
  bool UpdateSavedCamera();
  // True when the current object is a camera the scene camera differs from.
  bool CameraButtonEnabled() const;

  // A key release in a size edit applies the page unless it typed a decimal
  // point (so "12." waits for the next digit).
  static bool AppliesOnKeyUp(int32_t virtualKey) { return virtualKey != 190 && virtualKey != 110; }
  // The up-down step: the edit's integer plus delta, within 1..1024 (an
  // edit that does not parse counts as 1).
  static int32_t StepCount(const std::string& text, int32_t delta);

  // The status line ("" when nothing is written).
  std::string StatusText(bool alt, int32_t hover, int32_t toolMode) const;
  static const char* ToolText(int32_t toolMode);
  // The cursor over the view (right of it: the default).
  int32_t CursorFor(bool overView, bool alt, int32_t toolMode) const;

  // The page under the placement rect, fitted to w x h like the view: each
  // pixel the document's merged colour at the matching canvas point (white
  // outside the canvas).
  static void BuildOverlay(const CMangaEngine& document, const NRECT& placement, int32_t w,
                           int32_t h, CImage32& overlay);

 private:
  CObject3D* AddSolid(int32_t counter, const char* name);
  CObject3D* CurrentOfType(int32_t type) const;

  CObjects3DList objects_;
  CScene3D scene_;
};

}  // namespace gesk
