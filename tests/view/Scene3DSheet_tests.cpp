// Pictures of a 3D scene for review by eye: the scene's own render (stage
// with its grid, box, roof, stairway and a cube that assimp exported, the
// selected box with its icons, shadows and the vanishing points found), and
// the same scene as a vector object on a page with its handles. Written to
// $KV_SHEET_DIR/view_scene3d_*.png when that is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/MangaLayer.h"
#include "document/Scene3D.h"
#include "fileio/FileTools.h"
#include "image/BlendKinds.h"
#include "image/BltParam.h"
#include "support/DebugPng.h"
#include "support/Scene3DFixture.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "vector/ObjModel.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

const char kCubeOff[] =
    "OFF\n8 6 12\n"
    "-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";

void WriteSheet(const std::string& name, const CImage32& image) {
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/" + name, image));
  }
}

// The cube as assimp writes it in OBJ; the committed copy without assimp.
bool ReadCube(CVertices3D& vertices, CMesh3D& faces) {
  if (HaveTool("assimp")) {
    TempDir dir;
    TempDir::Write(dir / "cube.off", kCubeOff);
    RunTool("cd '" + dir.Path().string() + "' && assimp export cube.off cube.obj");
    if (ReadObjModel(dir / "cube.obj", vertices, faces)) return true;
  }
  return ReadObjModel("../fuzz/corpus/obj_model/cube-quads.obj", vertices, faces);
}

// Handle icons: a yellow diamond and a green square on the key colour.
void MakeIcons(CImage32& diamond, CImage32& square) {
  diamond.Resize(11, 11);
  diamond.Fill(CScene3D::kIconKey);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 11; ++x)
      if (std::abs(x - 5) + std::abs(y - 5) <= 5)
        diamond.SetPixel(x, y, std::abs(x - 5) + std::abs(y - 5) == 5 ? 0xFF000000 : 0xFFFFD000);
  square.Resize(9, 9);
  square.Fill(0xFF000000);
  square.FillRect(1, 1, 7, 7, 0xFF20C040);
}

void FillScene(CObjects3DList& list) {
  scene3d_test::AddStageRoofAndStairs(list);
  CVertices3D vertices;
  CMesh3D faces;
  if (ReadCube(vertices, faces)) {
    CObject3D& cube = *list.Add();
    cube.SetColor(0xFFA020A0);
    cube.SetMesh(vertices, faces, 60, 60, 60);
    cube.position = CVector3D(-40, 30, -90);
    cube.rx = 0.4;
    cube.ry = 0.5;
  }
  CObject3D& box = scene3d_test::AddRedBox(list);
  box.position = CVector3D(10, 0, -10);
}

void MarkPoint(CImage32& image, const CVector2<double>& p, uint32_t colour) {
  if (!(p.x > -1e6 && p.x < 1e6 && p.y > -1e6 && p.y < 1e6)) return;
  const int x = int(p.x), y = int(p.y);
  for (int d = -6; d <= 6; ++d) {
    image.BlendPixel(x + d, y, colour, 255);
    image.BlendPixel(x, y + d, colour, 255);
  }
  image.DrawRectFrame(x - 3, y - 3, 7, 7, colour, 255);
}

TEST(Scene3DSheet, SceneRenderAndSceneOnAPage) {
  CImage32 diamond, square;
  MakeIcons(diamond, square);

  // The scene's own render, shadows composited as the program does, and
  // with the vanishing points marked in a wider picture around it.
  {
    CObjects3DList list;
    FillScene(list);
    CScene3D scene;
    scene.SetObjects(&list);
    scene.GetCamera().Reset();
    scene.GetCamera().ry = 0.25;
    scene.GetCamera().rx = -0.3;  // the horizon inside the picture
    scene.GetCamera().UpdateEye();
    scene.SetIcon(&diamond, 0);
    scene.SetIcon(&square, 1);
    list.SetCurrent(list.GetObject3DCount() - 1);
    CImage32 colour(1240, 880), shadow(1240, 880);
    colour.Fill(0xFFFFFFFF);
    shadow.Fill(0xFFFF0000);
    const NRECT viewport(300, 200, 640, 480);
    scene.Render(colour, shadow, viewport);
    TBltParam32 key;
    key.kind = BltKind::kColorKey;
    key.key = 0xFFFF0000;
    key.opacity = 64;
    colour.BlitImage(key, 0, 0, shadow);
    colour.DrawRectFrame(viewport.x - 1, viewport.y - 1, viewport.width + 2, viewport.height + 2,
                         0xFF000000, 128);
    EXPECT_FALSE(scene.GetVanishingPoints().empty());
    for (const auto& p : scene.GetVanishingPoints()) MarkPoint(colour, p, 0xFF00A0FF);
    WriteSheet("view_scene3d_render.png", colour);
  }

  // The scene as a selected vector object on a page, drawn by the canvas
  // view with its handles.
  {
    TViewDocument doc(700, 520, 700, 520, kLayerVector);
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    CMangaVector& object = *doc.engine.InsertVectorObject(&layer, 0);
    object.Set3DScene("scene");
    object.GetRect() = NRECT(30, 20, 640, 480);
    FillScene(*object.GetObjects3D());
    object.GetCamera3D().GetCamera().Reset();
    object.GetCamera3D().SetIcon(&diamond, 0);
    object.GetCamera3D().SetIcon(&square, 1);
    object.GetObjects3D()->SetCurrent(object.GetObjects3D()->GetObject3DCount() - 1);
    layer.GetVectorList().SetCurrent(0);
    doc.view.GetWorkImage().Resize(700, 520);
    doc.view.RenderVectorLayers(false, -1);
    CImage32 page(700, 520);
    doc.view.ComposeCanvas(page, false, NRECT(0, 0, 700, 520), 0, 1, false);
    CImage32& picture = doc.view.GetCanvasImage();
    picture.Fill(0xFF808080);
    picture.CopyImage(0, 0, page);
    doc.view.DrawSelectedObjectHandles(&layer);
    EXPECT_FALSE(object.GetHandles().empty());
    CImage32 shown(700, 520);
    shown.CopyRect(0, 0, picture, 0, 0, 700, 520);
    WriteSheet("view_scene3d_page.png", shown);
  }
}

}  // namespace
}  // namespace gesk
