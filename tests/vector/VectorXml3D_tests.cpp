// The 3D scene object in the vector objects' XML: written and read back,
// the reading rules for what a file may leave out, and hostile values.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <string>

#include "base/TextHelpers.h"
#include "document/Scene3D.h"
#include "support/TempDir.h"
#include "vector/VectorObjectsFixture.h"

namespace gesk {
namespace {

using vector_test::Page;

// Joins the attribute names in document order with one space between them, so that a single string
// comparison checks presence, absence and order at once. An element without attributes gives the
// empty string.
std::string Names(const TiXmlElement* e) {
  std::string names;
  for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
    names += std::string(names.empty() ? "" : " ") + a->Name();
  return names;
}

// A scene with one object of every type, values that six digits round.
CMangaVector& AddScene(Page& page) {
  CMangaVector& v = page.Add();
  v.Set3DScene("scene");
  v.GetRect() = NRECT(12, -7, 400, 300);
  CScene3D& scene = v.GetCamera3D();
  scene.SetCulling(true);
  scene.SetShadowing(false);
  TCamera3D& c = scene.GetCamera();
  c.target = CVector3D(1.5, -2.25, 3.1234567);
  c.distance = 812.3456789;
  c.rx = -0.4;
  c.ry = 0.7;
  c.rz = 0.05;
  c.angle = 60;
  // The eye follows from target, distance and angles, so it is updated after they are set. The
  // round trip compares it with the eye the reader works out.
  c.UpdateEye();
  CObjects3DList& list = *v.GetObjects3D();
  // The five counters become 3 to 7, all different, so a reader that swapped two of them would be
  // noticed.
  for (int i = 0; i < 5; ++i) list.counters[i] = i + 3;

  // The order of adding fixes the indices the tests use: 0 plane, 1 box, 2 roof, 3 stairway, 4
  // camera, 5 mesh.
  CObject3D& stage = *list.Add();
  stage.SetPlane(364, 273, 5, 7);
  stage.plane.stage = 1;
  stage.divlong = 4;
  stage.divshort = 3;
  stage.name = "Stage";
  stage.SetColor(0xFFD0D0D0);
  CObject3D& box = *list.Add();
  box.SetBox(100, 50.5, 25);
  box.position = CVector3D(10, 20.123456789, -30);
  box.rx = 0.1;
  box.ry = -1.25;
  box.rz = 3;
  box.billboard = 1;
  box.SetColor(0xFF123456);
  box.name = "\x94\xA0";  // a Japanese letter
  CObject3D& roof = *list.Add();
  roof.SetRoof(80, 40, 60, 0.25);
  roof.SetVisible(false);
  CObject3D& stairs = *list.Add();
  stairs.SetStairway(90, 20, 30, 6);
  stairs.divlong = 7;
  CObject3D& camera = *list.Add();
  TCamera3D saved;
  saved.target = CVector3D(4, 5, 6);
  saved.distance = 300;
  saved.rz = 0.5;
  camera.SetCamera(saved);
  camera.camera.defaultCamera = 1;
  // Green differs from the opaque red expected after the read, so a reader that took over a
  // camera's stored colour would fail the round trip.
  camera.SetColor(0xFF00FF00);
  CVertices3D vertices;
  vertices.AddVertex(-1, 0, 0);
  vertices.AddVertex(1, 0, 0);
  vertices.AddVertex(0, 2, 0);
  vertices.AddVertex(0, 0, 1.5);
  CMesh3D faces;
  faces.AddTriangle(0, 1, 2);
  faces.AddQuad(0, 1, 3, 2);
  CObject3D& mesh = *list.Add();
  mesh.SetMesh(vertices, faces, 200, 100, 150);
  mesh.position.y = 5;
  // The box is made current here, while the round trip expects the last object to be current after
  // reading, so the selection is seen not to come from the file.
  list.SetCurrent(1);
  return v;
}

// Six significant digits are off by at most 5 parts in a million, half of the relative tolerance.
// For example 812.3456789 becomes 812.346, an error of 0.0003 where 0.008 is allowed. The added
// 1e-12 keeps the tolerance above zero when the wanted value is 0.
void ExpectNear6(double got, double want) {
  EXPECT_NEAR(got, want, std::fabs(want) * 1e-5 + 1e-12);
}

TEST(VectorXml3D, SceneRoundTripsExceptCameraColours) {
  Page page;
  CMangaVector& original = AddScene(page);
  TiXmlElement root("VL");
  WriteVectorObjects(*page.layer, root, nullptr, "");
  const TiXmlElement* s = root.FirstChildElement("S");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Names(s), "aa name visible alpha type x y w h culling shadowing");
  const TiXmlElement* objects = s->FirstChildElement("Objects");
  ASSERT_NE(objects, nullptr);
  EXPECT_EQ(Names(XmlNthChild(objects, "Object", 1)),
            "type x y z px py pz rx ry rz divlong divshort name visible color billboard");
  EXPECT_EQ(Names(XmlNthChild(objects, "Object", 4)),
            "type ax ay az distance rx ry rz angle defaultCamera name visible color billboard");
  EXPECT_EQ(Names(s->FirstChildElement("Camera")), "ax ay az distance rx ry rz angle");
  // Six significant digits of 20.123456789, so two before the point leave four after it.
  EXPECT_EQ(std::string(XmlNthChild(objects, "Object", 1)->Attribute("py")), "20.1235");

  Page other;
  TiXmlDocument xml;
  // TinyXML inserts a copy of the element, so root stays owned by this function and the document
  // frees its own.
  xml.InsertEndChild(root);
  ASSERT_TRUE(ReadVectorFileXml(*other.layer, xml, nullptr, nullptr));
  ASSERT_EQ(other.Objects().GetCount(), 1);
  CMangaVector& read = other.At(0);
  EXPECT_EQ(read.GetType(), 31);
  EXPECT_EQ(read.GetRect(), original.GetRect());
  EXPECT_EQ(read.GetName(), "scene");
  CScene3D& a = original.GetCamera3D();
  CScene3D& b = read.GetCamera3D();
  EXPECT_TRUE(b.GetCulling());
  EXPECT_FALSE(b.GetShadowing());
  const TCamera3D &ca = a.GetCamera(), &cb = b.GetCamera();
  // The Camera element has no eye attributes, so the last two pairs show that the reader
  // recomputes the eye. The first pair names its type, and the braced ones after it are converted
  // to that type.
  for (const auto& [got, want] : {std::pair{cb.target.x, ca.target.x},
                                  {cb.target.y, ca.target.y},
                                  {cb.target.z, ca.target.z},
                                  {cb.distance, ca.distance},
                                  {cb.rx, ca.rx},
                                  {cb.ry, ca.ry},
                                  {cb.rz, ca.rz},
                                  {cb.angle, ca.angle},
                                  {cb.eye.x, ca.eye.x},
                                  {cb.eye.z, ca.eye.z}})
    ExpectNear6(got, want);

  const CObjects3DList &la = *original.GetObjects3D(), &lb = *read.GetObjects3D();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lb.counters[i], la.counters[i]);
  ASSERT_EQ(lb.GetObject3DCount(), la.GetObject3DCount());
  EXPECT_EQ(lb.GetActiveIndex(), la.GetObject3DCount() - 1);  // the last one read is current
  for (int i = 0; i < la.GetObject3DCount(); ++i) {
    const CObject3D &p = *la.GetObject3DAt(i), &q = *lb.GetObject3DAt(i);
    SCOPED_TRACE("object " + std::to_string(i));
    EXPECT_EQ(q.type, p.type);
    EXPECT_EQ(q.name, p.name);
    EXPECT_EQ(q.visible, p.visible);
    EXPECT_EQ(q.billboard, p.billboard);
    // A camera object is written without position, divlong or divshort, so the comparisons after
    // this branch do not apply to it.
    if (p.type == CObject3D::kCamera) {
      EXPECT_EQ(q.color, 0xFFFF0000u);  // written, not read
      EXPECT_EQ(q.camera.defaultCamera, 1);
      ExpectNear6(q.camera.rz, p.camera.rz);
      ExpectNear6(q.camera.distance, p.camera.distance);
      ExpectNear6(q.camera.angle, p.camera.angle);
      continue;
    }
    EXPECT_EQ(q.color, p.color);
    ExpectNear6(q.position.y, p.position.y);
    ExpectNear6(q.ry, p.ry);
    ExpectNear6(q.rz, p.rz);
    EXPECT_EQ(q.divlong, p.divlong);
    EXPECT_EQ(q.divshort, p.divshort);
    // A plane comes back with one division each way, hence as 4 corners and 1 face whatever grid
    // the original had. The other shapes must have the same counts as before.
    EXPECT_EQ(q.vertices.Count(), p.type == CObject3D::kPlane ? 4 : p.vertices.Count());
    EXPECT_EQ(q.faces.Count(), p.type == CObject3D::kPlane ? 1 : p.faces.Count());
  }
  const CObject3D& plane = *lb.GetObject3DAt(0);
  EXPECT_EQ(plane.plane.divX, 1);  // divisions are not stored
  EXPECT_EQ(plane.plane.divZ, 1);
  EXPECT_TRUE(plane.IsStage());
  ExpectNear6(lb.GetObject3DAt(1)->box.y, 50.5);
  EXPECT_EQ(lb.GetObject3DAt(3)->stairway.n, 6);
  const CObject3D& mesh = *lb.GetObject3DAt(5);
  EXPECT_EQ(mesh.faces[1].num, 4);
  // The quad was added as 0, 1, 3, 2, so a 3 in third place shows that the corner order survives.
  EXPECT_EQ(mesh.faces[1].idx[2], 3);
  // The vertices span x from -1 to 1, a width of 2. Scaled to the requested 200, that gives the
  // factor 100.
  ExpectNear6(mesh.mesh.scaleX, 100);
  ExpectNear6(mesh.mesh.sizeZ, 150);
}

TEST(VectorXml3D, ExchangeFileParsesElsewhere) {
  // Any non-zero status, from a missing interpreter as well as from a failed import, skips the
  // test instead of failing it.
  if (std::system("python3 -c 'import xml.etree.ElementTree' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is not here";
  Page page;
  AddScene(page);
  TempDir dir;
  const std::string path = dir / "scene.rvl";
  ASSERT_TRUE(SaveVectorFile(300, 200, *page.layer, path));
  // The file path goes in as the script's first argument. A parse error or a failed assert makes
  // python exit with a non-zero status, so the result 0 below means that all the checks held, down
  // to the two faces of the sixth object.
  const std::string check =
      "python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
      "s = r.find('S'); assert s.get('type') == '3d'; "
      "assert len(s.find('Objects').findall('Object')) == 6; "
      "assert len(s.find('Objects').findall('Object')[5].find('Mesh')) == 2\" '" +
      path + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

// One scene element around the given objects.
std::string Scene(const std::string& attributes, const std::string& body) {
  // Both arguments are pasted in as they are, so callers must pass well-formed XML, already
  // escaped.
  return "<S type=\"3d\" name=\"n\" " + attributes + ">" + body + "</S>";
}

TEST(VectorXml3D, ReadingRules) {
  Page page;
  ASSERT_TRUE(page.Read(Scene(
      "x=\"1.9\" y=\"-2.9\" w=\"30\" culling=\"true\"",
      "<Camera ax=\"1\" distance=\"50\" rx=\"0.5\"/>"
      "<Objects>"
      "<Object type=\"camera\" distance=\"10\" defaultCamera=\"true\" color=\"00FF00\"/>"
      "<Object type=\"obj\" x=\"10\" y=\"10\" z=\"10\">"
      "<Vertices><Vertex x=\"0\"/><Vertex x=\"1\"/><Vertex y=\"1\"/><Vertex z=\"1\"/></Vertices>"
      "<Mesh><Face num=\"5\" idx0=\"0\" idx1=\"1\" idx2=\"2\" idx3=\"3\"/>"
      "<Face num=\"3\" idx0=\"0\" idx1=\"1\" idx2=\"2\" idx3=\"3\"/>"
      "<Face num=\"4\" idx0=\"0\" idx1=\"1\" idx2=\"2\" idx3=\"4\"/>"
      "<Face num=\"3\" idx0=\"-1\" idx1=\"1\" idx2=\"2\"/>"
      "<Face num=\"4\" idx0=\"0\" idx1=\"1\" idx2=\"3\" idx3=\"2\"/></Mesh></Object>"
      "<Object type=\"sphere\" px=\"7\" rz=\"0.25\" name=\"odd\" visible=\"false\" "
      "billboard=\"true\" color=\"abcdef\" divlong=\"0\" divshort=\"99999\"/>"
      "<Object type=\"stairway\" n=\"2000000000\" x=\"1\" y=\"1\" z=\"1\"/>"
      "<Object type=\"obj\" x=\"5\"/>"
      "</Objects>")));
  CMangaVector& v = page.At(0);
  // Fractions are cut towards zero, 1.9 to 1 and -2.9 to -2, and the missing h reads as 0.
  EXPECT_EQ(v.GetRect(), NRECT(1, -2, 30, 0));
  CScene3D& scene = v.GetCamera3D();
  EXPECT_TRUE(scene.GetCulling());
  EXPECT_FALSE(scene.GetShadowing());  // absent: off
  const TCamera3D& c = scene.GetCamera();
  EXPECT_EQ(c.target.x, 1);
  EXPECT_EQ(c.rz, 0);     // absent: the camera's own roll
  EXPECT_EQ(c.angle, 0);  // absent: 0
  EXPECT_EQ(c.ry, 0);
  // The target's z and ry are absent and so 0. That leaves the distance 50 turned by rx alone: -50
  // * cos(0.5), about -43.88.
  EXPECT_NEAR(c.eye.z, -50 * std::cos(0.5), 1e-9);

  const CObjects3DList& list = *v.GetObjects3D();
  ASSERT_EQ(list.GetObject3DCount(), 5);
  const CObject3D& camera = *list.GetObject3DAt(0);
  EXPECT_EQ(camera.type, CObject3D::kCamera);
  EXPECT_EQ(camera.camera.defaultCamera, 1);
  EXPECT_EQ(camera.camera.angle, 0);
  EXPECT_EQ(camera.color, 0xFFFF0000u);

  // num 5 and faces naming missing vertices dropped; num 3 with idx3 a
  // triangle.
  const CObject3D& mesh = *list.GetObject3DAt(1);
  // Four vertices make 0 to 3 the valid indices, so the face with idx3 4 and the one with idx0 -1
  // go. The second and the fifth Face elements remain, in that order.
  ASSERT_EQ(mesh.faces.Count(), 2);
  EXPECT_EQ(mesh.faces[0].num, 3);
  EXPECT_EQ(mesh.faces[1].num, 4);
  EXPECT_EQ(mesh.faces[1].idx[3], 2);

  // An unknown type: a default object with placement, name, flags, colour.
  const CObject3D& odd = *list.GetObject3DAt(2);
  EXPECT_EQ(odd.type, 0);
  EXPECT_EQ(odd.position.x, 7);
  EXPECT_EQ(odd.rz, 0.25);
  EXPECT_EQ(odd.name, "odd");
  EXPECT_FALSE(odd.IsVisible());
  EXPECT_EQ(odd.billboard, 1);
  // The six digits fill the low 24 bits, in either letter case, and the top byte is set to opaque.
  EXPECT_EQ(odd.color, 0xFFABCDEFu);
  EXPECT_EQ(odd.divlong, 1);  // held to 1..1000
  EXPECT_EQ(odd.divshort, 1000);

  // A request for two billion steps is cut to the limit for one stairway, and the read goes on.
  EXPECT_EQ(list.GetObject3DAt(3)->stairway.n, CVertices3D::kMaxSteps);
  EXPECT_EQ(list.GetObject3DAt(3)->color, 0xFF000000u);  // absent colour: black
  const CObject3D& bare = *list.GetObject3DAt(4);
  EXPECT_EQ(bare.type, CObject3D::kMesh);
  EXPECT_EQ(bare.vertices.Count(), 0);
  EXPECT_EQ(bare.faces.Count(), 0);
  EXPECT_EQ(list.GetActiveIndex(), 4);
}

// The last object read would normally become current, here index 1. As that one is a camera, index
// 0 is taken instead.
TEST(VectorXml3D, CurrentCameraGivesWayToTheFirstObject) {
  Page page;
  ASSERT_TRUE(page.Read(Scene("",
                              "<Objects><Object type=\"box\"/><Object type=\"camera\"/>"
                              "</Objects>")));
  EXPECT_EQ(page.At(0).GetObjects3D()->GetActiveIndex(), 0);
}

// Each body has one bad number in a different element: camera, counter, object, vertex, face or
// division. Infinity, not-a-number, overflow such as 1e999 and fractions in whole-number fields
// all make the whole read fail.
TEST(VectorXml3D, MalformedNumbersStopTheRead) {
  for (const char* body :
       {"<Camera rx=\"nan\"/>", "<Camera rz=\"inf\"/>", "<ObjectCount box=\"1.5\"/>",
        "<Objects><Object type=\"box\" x=\"1e999\"/></Objects>",
        "<Objects><Object type=\"obj\"><Vertices><Vertex x=\"NaN\"/></Vertices></Object>"
        "</Objects>",
        "<Objects><Object type=\"obj\"><Mesh><Face num=\"4\" idx3=\"x\"/></Mesh></Object>"
        "</Objects>",
        "<Objects><Object type=\"box\" divlong=\"3.5\"/></Objects>"}) {
    SCOPED_TRACE(body);
    Page page;
    EXPECT_FALSE(page.Read(Scene("", body)));
  }
  Page page;
  EXPECT_FALSE(page.Read(Scene("w=\"-inf\"", "")));
}

// Every stairway may have 10,000 steps, but a scene's stairways together
// stop at ten times that: a small file cannot ask for gigabytes of steps.
TEST(VectorXml3D, StairwaysOfOneSceneShareTheirSteps) {
  std::string objects;
  for (const char* n : {"20000", "-5", "60000", "9999", "9999", "9999", "9999", "9999", "9999",
                        "9999", "9999", "3", "7"})
    objects += std::string("<Object type=\"stairway\" x=\"10\" y=\"1\" z=\"1\" n=\"") + n + "\"/>";
  Page page;
  ASSERT_TRUE(page.Read(Scene("", "<Objects>" + objects + "</Objects>")));
  const CObjects3DList& list = *page.At(0).GetObjects3D();
  ASSERT_EQ(list.GetObject3DCount(), 13);
  // 20000 and 60000 are cut to 10000 and -5 to 0. With eight times 9999 the total is 99992, and
  // the 3 makes it 99995. Only 5 of the 100000 steps are then left for the last stairway, which
  // asks for 7.
  const int32_t want[] = {10000, 0, 10000, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 3, 5};
  int32_t total = 0;
  for (int i = 0; i < 13; ++i) {
    const CObject3D& stairs = *list.GetObject3DAt(i);
    EXPECT_EQ(stairs.stairway.n, want[i]) << i;
    // A stairway has 8 vertices per step, so a cut count must show in the geometry too, and 0
    // steps leave none.
    EXPECT_EQ(stairs.vertices.Count(), 8 * want[i]) << i;
    total += stairs.stairway.n;
  }
  EXPECT_EQ(total, 100000);
}

TEST(VectorXml3D, AFullListSkipsTheRest) {
  std::string objects;
  // Three boxes more than the list holds. The read must still succeed, and the last name kept,
  // 1023, shows that the first ones stay and the surplus is dropped.
  for (int i = 0; i < CObjects3DList::kMaxObjects + 3; ++i)
    objects += "<Object type=\"box\" name=\"" + IntToString(i) + "\"/>";
  Page page;
  ASSERT_TRUE(page.Read(Scene("", "<Objects>" + objects + "</Objects>")));
  const CObjects3DList& list = *page.At(0).GetObjects3D();
  EXPECT_EQ(list.GetObject3DCount(), CObjects3DList::kMaxObjects);
  EXPECT_EQ(list.GetObject3DAt(CObjects3DList::kMaxObjects - 1)->name, "1023");
}

}  // namespace
}  // namespace gesk
