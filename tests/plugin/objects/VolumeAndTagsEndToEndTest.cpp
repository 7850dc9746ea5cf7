// A document with a volume object on a volume file and a polygon object carrying the
// renderer's tags loads, evaluates, draws its volume box, and every element survives being
// written and read back through the host.
#include "SceneObjectsFixture.h"

#include <vector>

#include "c4d_hyperfile.h"
#include "host_testing_objects.h"
#include "host_testing_views.h"
#include "hostapp/document_json.h"
#include "ox_testing.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/objects/OstrelVolume.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/tag/OstrelTag.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/TempFolderTree.h"

namespace volume_and_tags_end_to_end_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Kind = hosttest::ViewDrawCall::Kind;

std::string Document(const std::string& volumeFile) {
  return R"({
  "name": "volumes",
  "objects": [
    { "type": 1033693, "name": "Smoke", "parameters": { "1869200172": { "file": ")" +
         volumeFile + R"(" } } },
    { "type": "polygon", "name": "Mesh", "points": [[0, 0, 0], [100, 0, 0], [100, 100, 0], [0, 100, 0]],
      "polygons": [[0, 1, 2, 3]],
      "tags": [ { "type": 1029989 }, { "type": 1032418 },
                { "type": 1034693, "parameters": { "2107": 0, "2100": "mask" } },
                { "type": 1036856, "parameters": { "2100": "custom", "2101": 4 } } ] },
    { "type": "polygon", "name": "Points", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0]], "polygons": [[0, 1, 2]],
      "tags": [ { "type": 1036721 } ] },
    { "type": "polygon", "name": "Fog", "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0]], "polygons": [[0, 1, 2]],
      "tags": [ { "type": 1039470, "parameters": { "1101": 25.0 } } ] }
  ]
})";
}

class VolumeAndTagsEndToEndTest : public SceneObjectsTest {
protected:
  void SetUp() override {
    SceneObjectsTest::SetUp();
    HostTestRegisterForProcess([] {
      return FindPlugin(kOstrelObjectTagId, PLUGINTYPE_TAG) ||
             (RegisterObjectTag() && RegisterMeshTags() && RegisterMaskAndAovTags());
    });
    ModuleManager::GetInstance().Clear();
    RegisterBuiltinModule();
  }
  void TearDown() override {
    if (loaded) KillDocument(loaded);
    ModuleManager::GetInstance().Clear();
    SceneObjectsTest::TearDown();
  }
  TempFolderTree folders;
  BaseDocument* loaded = nullptr;
};

// Ids whose values differ between the read-back container a and the original b (or that
// only one holds). Links do not survive a file in the host stand-in: they come back empty.
std::vector<Int32> Differences(const BaseContainer& a, const BaseContainer& b) {
  std::vector<Int32> ids;
  for (Int i = 0; i < a.GetCount(); ++i) {
    const Int32 id = a.GetIndexId(i);
    if (b.GetType(id) == DA_ALIASLINK && a.GetType(id) == DA_NIL) continue;
    const GeData* other = b.GetDataPointer(id);
    if (!other || !(*other == *a.GetIndexData(i))) ids.push_back(id);
  }
  for (Int i = 0; i < b.GetCount(); ++i)
    if (!a.GetDataPointer(b.GetIndexId(i))) ids.push_back(b.GetIndexId(i));
  return ids;
}

// The element written through the host and read back into a new one of its type.
template <class Element>
Element* RoundTrip(Element* element, Element* fresh) {
  HyperFile file;
  EXPECT_TRUE(element->Write(&file));
  HyperFile reading(file.GetBytes());
  EXPECT_TRUE(fresh->Read(&reading, 1000167));
  return fresh;
}

TEST_F(VolumeAndTagsEndToEndTest, LoadEvaluateDrawAndWriteBack) {
  const std::string vdb = folders.Path("smoke.vdb");
  ASSERT_TRUE(OxTestingWriteVolumeFile(vdb, {{"density", false, {0, 0, 0}, {0, 1, 2}, 1.0},
                                              {"temperature", false, {0, 0, 0}, {3, 3, 3}, 1.0}}));
  std::string error;
  loaded = hostapp::LoadDocumentJson(folders.AddFile("volumes.json", Document(vdb)), &error);
  ASSERT_NE(loaded, nullptr) << error;
  InsertBaseDocument(loaded);
  SetActiveDocument(loaded);
  BaseObject* smoke = loaded->SearchObject(String("Smoke"));
  BaseObject* mesh = loaded->SearchObject(String("Mesh"));
  ASSERT_TRUE(smoke && mesh);

  // The user's file choice lists the grids; evaluation and drawing show the file's box.
  SetByUser(smoke, VOLUME_FILENAME, GeData(smoke->GetDataInstance()->GetFilename(VOLUME_FILENAME)));
  EXPECT_EQ(smoke->GetDataInstance()->GetString(VOLUME_FILE_GRIDS), String("density\ntemperature"));
  loaded->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  BaseDraw* view = loaded->GetActiveBaseDraw();
  hosttest::ClearViewDrawCalls(view);
  EXPECT_EQ(hosttest::DrawObjectPass(smoke, DRAWPASS_OBJECT, view), DRAWRESULT_OK);
  std::vector<Vector> corners;
  for (const auto& call : hosttest::ViewDrawCalls(view)) {
    ASSERT_EQ(call.kind, Kind::Line);
    corners.insert(corners.end(), call.points.begin(), call.points.end());
  }
  ASSERT_EQ(corners.size(), 24u);
  Vector lo = corners[0], hi = corners[0];
  for (const Vector& p : corners) {
    lo = Vector(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = Vector(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
  }
  EXPECT_EQ(lo, Vector(0, 0, -3));  // "density" only: the listed grid, z mirrored
  EXPECT_EQ(hi, Vector(1, 2, 0));

  // The tags: the object tag shows the mesh entry, the AOV tags made their AOV objects.
  BaseTag* objectTag = mesh->GetTag(kOstrelObjectTagId);
  ASSERT_NE(objectTag, nullptr);
  EXPECT_STREQ(objectTag->GetNodeData<OstrelTag>()->GetEntryName(objectTag), "polymesh");
  hosttest::MarkDocumentMaterials(loaded);
  EXPECT_NE(loaded->SearchObject(String("mask")), nullptr);
  EXPECT_NE(loaded->SearchObject(String("custom")), nullptr);

  // Written and read back unchanged, trace sets included.
  OstrelArrayData sets;
  sets.elementDataType = DA_STRING;
  sets.values = {GeData(String("shadows")), GeData(String("glass"))};
  smoke->GetDataInstance()->SetData(VOLUME_TRACE_SETS, GeData(kOstrelArrayDataType, sets));
  BaseObject* copy = RoundTrip(smoke, BaseObject::Alloc(kOstrelVolumeObjectId));
  EXPECT_EQ(Differences(*copy->GetDataInstance(), *smoke->GetDataInstance()), std::vector<Int32>{});
  BaseObject::Free(copy);
  std::vector<BaseTag*> tags;
  for (const char* name : {"Mesh", "Points", "Fog"})
    for (BaseTag* tag = loaded->SearchObject(String(name))->GetFirstTag(); tag; tag = tag->GetNext()) tags.push_back(tag);
  ASSERT_EQ(tags.size(), 6u);
  for (BaseTag* tag : tags) {
    BaseTag* back = RoundTrip(tag, BaseTag::Alloc(tag->GetType()));
    EXPECT_EQ(Differences(*back->GetDataInstance(), *tag->GetDataInstance()), std::vector<Int32>{}) << tag->GetType();
    BaseTag::Free(back);
  }
}

}  // namespace

}  // namespace volume_and_tags_end_to_end_test
