// The OBJ exporter's whole job on the cube example: the chosen objects only, read back
// with a few lines of parsing of our own; and the runs that cannot write.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_documentload.h"
#include "host_testing.h"
#include "plugin/bake/ObjExporter.h"
#include "plugin/entry/Tamrik.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"
#include "ObjCounts.h"

namespace obj_exporter_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class ObjExport : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample.c_str()))));
    scene = GetActiveDocument();
    // Evaluated as the application does with a document it opens: the cube has its cache.
    scene->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
    cube = scene->SearchObject(String("Cube"));
    ASSERT_NE(cube, nullptr);
  }
  TempFolderTree tree;
  BaseDocument* scene = nullptr;
  BaseObject* cube = nullptr;
};

TEST_F(ObjExport, TheSelectedCubeIsWrittenWithItsCachePointsAndTwelveTriangles) {
  ObjExporter exporter;
  exporter.AddSelectedObject(cube, false);
  exporter.SetOptions(Filename(String(tree.Path("cube").c_str())), ObjExportOptions{});
  ASSERT_EQ(exporter.Start(scene), 0);
  BaseObject* cache = cube->GetCache();
  ASSERT_NE(cache, nullptr);
  ASSERT_TRUE(cache->IsInstanceOf(Opolygon));
  const ObjCounts counts = ReadObj(tree.Path("cube.obj"));
  EXPECT_EQ(counts.objects, 1);
  EXPECT_EQ(counts.vertices, static_cast<PolygonObject*>(cache)->GetPointCount());
  EXPECT_EQ(counts.faces, 12);
  EXPECT_EQ(counts.badFaces, 0);
  EXPECT_EQ(hosttest::StatusText().rfind("OBJ export finished successfully ", 0), 0u) << hosttest::StatusText();
  // Every run needs its options again: the path went with the last one.
  EXPECT_EQ(exporter.Start(scene), 9);
  EXPECT_EQ(hosttest::StatusText(), "OBJ export failed");
}

TEST_F(ObjExport, RunsThatCannotWriteFail) {
  ObjExporter exporter;
  EXPECT_EQ(exporter.Start(nullptr), 9);
  // A plain file where the folder should be: nothing can be created below it.
  const std::string blocker = tree.AddFile("blocker");
  exporter.SetOptions(Filename(String((blocker + "/cube").c_str())), ObjExportOptions{});
  EXPECT_EQ(exporter.Start(scene), 9);
  EXPECT_EQ(hosttest::StatusText(), "OBJ export failed");
}

}  // namespace

}  // namespace obj_exporter_test
