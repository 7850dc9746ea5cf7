// One document with every way particles and instances reach the renderer: an emitter
// instancing its child cube, a particle group as points, an instancer object of another
// plug-in, a scatter object and a procedural reading a scene file. The job exports them (the
// universe is written to a scene file as the render starts) and the core's render shows
// each where the camera sees it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_particles.h"
#include "c4d_registry.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/scatter/OstrelScatter.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/render/Renderer.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/SphereScene.h"
#include "support/TempFolderTree.h"

namespace particle_scene_render_test {  // this file's helpers and tests, apart from its neighbours'

using namespace testsupport;

namespace {

constexpr Int32 kMarkerInstancer = 1999415;
constexpr UInt32 kLive = PARTICLEFLAGS_ALIVE | PARTICLEFLAGS_VISIBLE;
// The four quarters of the picture, in scene units (the camera looks along z from -400).
const Vector kTopLeft(-120, 80, 0), kTopRight(120, 80, 0), kBottomLeft(-120, -80, 0), kBottomRight(120, -80, 0);

// Another plug-in's instancer: one instance of its first child at the bottom left.
struct MarkerInstancer : ObjectData {
  static NodeData* Alloc() { return NewObjClear<MarkerInstancer>(); }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    if (type != MSG_OSTREL_REQUEST) return true;
    auto* request = static_cast<BaseContainer*>(data);
    BaseObject* child = static_cast<BaseObject*>(node)->GetDown();
    switch (request->GetInt32(OSTREL_REQUEST_CODE)) {
      case 1058: request->SetInt32(OSTREL_REQUEST_ANSWER1, 1); break;
      case 1059: request->SetVoid(OSTREL_REQUEST_ANSWER2, new BaseObject*[1]{child}); break;
      case 1060: {
        BaseContainer buffers;
        buffers.SetVoid(1, new Matrix[1]{MatrixMove(kBottomLeft)});
        request->SetInt32(OSTREL_REQUEST_ANSWER1, 1);
        request->SetContainer(OSTREL_REQUEST_ANSWER2, buffers);
        break;
      }
      default: break;
    }
    return true;
  }
};

// The render job of the picture viewer, writing the exported universe before it renders.
class ExportingRenderer : public Renderer {
public:
  explicit ExportingRenderer(std::string path) : _path(std::move(path)) {}
  Int32 doRender() override {
    written = OxSceneWrite(GetContext()->GetUniverse(), _path.c_str(), nullptr, nullptr);
    return Renderer::doRender();
  }
  bool written = false;

private:
  std::string _path;
};

class ParticleSceneRenderTest : public SphereSceneTest {
protected:
  void SetUp() override {
    SphereSceneTest::SetUp();
    if (!FindPlugin(kMarkerInstancer))
      RegisterObjectPlugin(kMarkerInstancer, String("Marker"), OBJECT_GENERATOR, &MarkerInstancer::Alloc, String(),
                           nullptr, 0);
    if (!FindPlugin(kOstrelScatterObjectId))
      RegisterObjectPlugin(kOstrelScatterObjectId, String("Scatter"), OBJECT_GENERATOR | OBJECT_INPUT,
                           &OstrelScatter::Alloc, String(), nullptr, 0);
    if (!FindPlugin(kOstrelProceduralObjectId))
      RegisterObjectPlugin(kOstrelProceduralObjectId, String("Procedural"), OBJECT_GENERATOR,
                           &OstrelProcedural::Alloc, String(), nullptr, 0);
    BaseObject::Free(sphere);  // the middle stays empty
    sphere = nullptr;
  }
  BaseObject* Insert(Int32 type, const char* name, BaseObject* parent = nullptr) {
    BaseObject* object = BaseObject::Alloc(type);
    object->SetName(String(name));
    if (parent)
      object->InsertUnderLast(parent);
    else
      doc->InsertObject(object, nullptr, nullptr);
    return object;
  }
  BaseObject* ChildSphere(BaseObject* parent) {
    BaseObject* child = Insert(Osphere, "shape", parent);
    child->GetDataInstance()->SetFloat(PRIM_SPHERE_RAD, 30.0);
    return child;
  }

  TempFolderTree folders;
};

TEST_F(ParticleSceneRenderTest, EveryKindOfParticleAndInstanceExportsAndShows) {
  // Emitter: one particle at the top left showing its child cube.
  auto* emitter = static_cast<ParticleObject*>(Insert(Oparticle, "emitter"));
  Insert(Ocube, "cube", emitter)->GetDataInstance()->SetVector(PRIM_CUBE_LEN, Vector(60));
  emitter->SetParticles({kLive}, {MatrixMove(kTopLeft)});
  // Particle group: one point of radius 30 at the top right.
  auto* group = static_cast<ParticleGroupObject*>(Insert(Oparticlegroup, "group"));
  group->ResizePoints(1);
  group->GetPointW()[0] = kTopRight;
  group->SetParticleIds({7});
  auto* radius = static_cast<VariableTag*>(group->MakeTag(Tvertexmap));
  radius->SetName(String("radius"));
  radius->Resize(1);
  static_cast<Float32*>(radius->GetLowlevelDataAddressW())[0] = 30.0f;
  // Another plug-in's instancer and the scatter object, each placing a child sphere.
  BaseObject* marker = Insert(kMarkerInstancer, "marker");
  marker->GetDataInstance()->SetInt32(900000000, 128974629);
  ChildSphere(marker);
  // The scatter object: one point at the centre of a small triangle at the bottom right (the
  // triangle itself is not rendered).
  PolygonObject* triangle = PolygonObject::Alloc(3, 1);
  triangle->GetPointW()[0] = kBottomRight + Vector(-3, -3, 0);
  triangle->GetPointW()[1] = kBottomRight + Vector(3, -3, 0);
  triangle->GetPointW()[2] = kBottomRight + Vector(0, 6, 0);
  triangle->GetPolygonW()[0] = CPolygon(0, 1, 2);
  triangle->SetRenderMode(MODE_OFF);
  doc->InsertObject(triangle, nullptr, nullptr);
  BaseObject* scatter = Insert(kOstrelScatterObjectId, "scatter");
  scatter->GetDataInstance()->SetLink(SCATTER_SURFACE, triangle);
  scatter->GetDataInstance()->SetInt32(SCATTER_MODE, kScatterPolygons);
  ChildSphere(scatter);
  // Procedural: a scene file of its own, whose sphere the render expands outside the view.
  const std::string proceduralFile = folders.AddFile(
      "procs/tree.osc", "### osc 1\nsphere\n{\n name \"/tree\"\n radius 10\n center 100000 0 0\n}\n");
  BaseObject* procedural = Insert(kOstrelProceduralObjectId, "procedural");
  procedural->GetDataInstance()->SetInt32(PROCEDURAL_TYPE, kProceduralTypeFile);
  procedural->GetDataInstance()->SetFilename(PROCEDURAL_FILENAME, ::Filename(String(proceduralFile.c_str())));

  const std::string scene = folders.Path("exported.osc");
  ExportingRenderer renderer(scene);
  PrepareFrame(renderer, RenderContext::kPictureViewer);
  ASSERT_EQ(renderer.render(), 0);
  ASSERT_TRUE(renderer.written);

  // The exported universe: three instancers, the group's points, the procedural's file.
  std::ifstream in(scene);
  std::stringstream text;
  text << in.rdbuf();
  const std::string osc = text.str();
  const auto blocks = [&](const std::string& entry) {
    size_t count = 0;
    for (size_t at = osc.find("\n" + entry + "\n{"); at != std::string::npos; at = osc.find("\n" + entry + "\n{", at + 1))
      ++count;
    return count;
  };
  EXPECT_EQ(blocks("instancer"), 3u);
  EXPECT_EQ(blocks("points"), 1u);
  EXPECT_EQ(blocks("procedural"), 1u);
  EXPECT_NE(osc.find(" filename \"" + proceduralFile + "\""), std::string::npos);

  // The picture: something in each quarter where the camera sees it (x = ±120 falls about 14
  // pixels, y = ±80 about 9 rows, from the middle), nothing in the middle or the corners.
  const Int32 middleX = kSceneWidth / 2, middleY = kSceneHeight / 2;
  const auto alpha = [&](Int32 x, Int32 y) { return ImageRow(y)[static_cast<size_t>(x) * 4 + 3]; };
  struct Spot {
    const char* what;
    Int32 x, y;
    bool covered;
  };
  const Spot spots[] = {
      {"emitter's cube", middleX - 14, middleY - 9, true},   {"group's point", middleX + 14, middleY - 9, true},
      {"marker's sphere", middleX - 14, middleY + 9, true},  {"scatter's sphere", middleX + 14, middleY + 9, true},
      {"middle", middleX, middleY, false},                    {"corner", 0, 0, false},
      {"corner", kSceneWidth - 1, kSceneHeight - 1, false},
  };
  for (const Spot& spot : spots)
    EXPECT_EQ(alpha(spot.x, spot.y) > 0.5f, spot.covered) << spot.what << " at " << spot.x << "," << spot.y;
}

}  // namespace

}  // namespace particle_scene_render_test
