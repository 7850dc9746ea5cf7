// Replacing the exported objects by procedural objects after an export of the cube example
// (Camera, Sun, Cube at the top level): where the procedural object goes, what happens to
// the children, its parameters, and one undo step for all of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_documentload.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/export/SceneExporter.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace replace_with_procedurals_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// "name(child child)" for every object of a level, in order.
std::string Outline(BaseObject* first) {
  std::string text;
  for (BaseObject* o = first; o; o = o->GetNext()) {
    if (!text.empty()) text += " ";
    text += StringToStdString(o->GetName());
    if (o->GetDown()) text += "(" + Outline(o->GetDown()) + ")";
  }
  return text;
}

class ReplaceWithProcedurals : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    ASSERT_NE(FindPlugin(kOstrelProceduralObjectId, PLUGINTYPE_OBJECT), nullptr);
    ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample))));
    scene = GetActiveDocument();
    box = scene->SearchObject(String("Cube"));
    ASSERT_NE(box, nullptr);
  }

  BaseObject* AddNull(const char* name, BaseObject* parent) {
    BaseObject* object = BaseObject::Alloc(Onull);
    object->SetName(String(name));
    scene->InsertObject(object, parent, parent ? parent->GetDownLast() : nullptr);
    return object;
  }

  // Exports into out.osc with replacement on, then replaces.
  void ExportAndReplace(SceneExporter& exporter) {
    exporter.SetOptions(Filename(String(tree.Path("out.osc"))), OscSceneFormatId(), true, false, false, false, true,
                        false);
    exporter.SetFrameRange(0, 0, 1, 0);
    ASSERT_EQ(exporter.Stop(), 0);
    ASSERT_EQ(exporter.GetObjectRecords().size(), 1u);
    undoStepsBefore = scene->GetUndoSteps().size();
    exporter.ReplaceWithProcedurals(scene);
    EXPECT_TRUE(exporter.GetObjectRecords().empty());
  }

  TempFolderTree tree;
  BaseDocument* scene = nullptr;
  BaseObject* box = nullptr;
  std::size_t undoStepsBefore = 0;
};

TEST_F(ReplaceWithProcedurals, TheObjectGivesWayToAProceduralAndItsChildrenFollowIt) {
  AddNull("A", box);
  AddNull("B", box);
  SceneExporter exporter;
  exporter.AddSelectedObject(box, false);
  ExportAndReplace(exporter);
  EXPECT_EQ(Outline(scene->GetFirstObject()), "Camera Sun out B A");

  BaseObject* procedural = scene->SearchObject(String("out"));
  ASSERT_NE(procedural, nullptr);
  EXPECT_EQ(procedural->GetType(), kOstrelProceduralObjectId);
  GeData type, file;
  procedural->GetParameter(DescID(PROCEDURAL_TYPE), type);
  procedural->GetParameter(DescID(PROCEDURAL_FILENAME), file);
  EXPECT_EQ(type.GetInt32(), kProceduralTypeFile);
  EXPECT_EQ(StringToStdString(file.GetFilename().GetString()), tree.Path("out.osc"));

  // One undo step: the new object, two moved children, the deleted cube.
  ASSERT_EQ(scene->GetUndoSteps().size(), undoStepsBefore + 1);
  const auto& entries = scene->GetUndoSteps().back().entries;
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].type, UNDOTYPE_NEWOBJ);
  EXPECT_EQ(entries[1].type, UNDOTYPE_CHANGE);
  EXPECT_EQ(entries[2].type, UNDOTYPE_CHANGE);
  EXPECT_EQ(entries[3].type, UNDOTYPE_DELETEOBJ);

  // A second call has no records left.
  exporter.ReplaceWithProcedurals(scene);
  EXPECT_EQ(scene->GetUndoSteps().size(), undoStepsBefore + 1);
}

TEST_F(ReplaceWithProcedurals, AWholeSceneExportReplacesEveryTopLevelObject) {
  AddNull("A", box);
  AddNull("B", box);
  SceneExporter exporter;
  ExportAndReplace(exporter);
  // The procedural object stands where the first top-level object was; the cube's children
  // are lifted to the top level in their order.
  EXPECT_EQ(Outline(scene->GetFirstObject()), "out A B");
}

TEST_F(ReplaceWithProcedurals, AnExportedChildGoesWithItsParentAndOnlyTheOthersAreLifted) {
  BaseObject* exportedChild = AddNull("A", box);
  AddNull("B", box);
  AddNull("G", exportedChild);
  SceneExporter exporter;
  exporter.AddSelectedObject(box, false);
  exporter.AddSelectedObject(exportedChild, false);
  ExportAndReplace(exporter);
  // A was written into the file and is gone; B and A's own child G stay.
  EXPECT_EQ(Outline(scene->GetFirstObject()), "Camera Sun out B G");
}

TEST_F(ReplaceWithProcedurals, ObjectsGoneSinceTheExportAreSkipped) {
  SceneExporter exporter;
  exporter.AddSelectedObject(box, false);
  exporter.SetOptions(Filename(String(tree.Path("out.osc"))), OscSceneFormatId(), true, false, false, false, true,
                      false);
  exporter.SetFrameRange(0, 0, 1, 0);
  ASSERT_EQ(exporter.Stop(), 0);
  box->Remove();
  BaseObject::Free(box);
  exporter.ReplaceWithProcedurals(scene);
  // Without an object to stand for, the procedural object goes first in the document.
  EXPECT_EQ(Outline(scene->GetFirstObject()), "out Camera Sun");
}

}  // namespace

}  // namespace replace_with_procedurals_test
