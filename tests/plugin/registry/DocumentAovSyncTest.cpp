// Keeping AOV objects, AOV tags and aov_write nodes of a document consistent.
#include <gtest/gtest.h>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/AovNames.h"
#include "plugin/objects/DocumentAovSync.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "support/RendererElements.h"
#include "support/ShaderNetworkDoubles.h"

namespace document_aov_sync_test {  // this file's helpers and tests, apart from its neighbours'

using namespace renderer_elements;

namespace {

// Fixture with one document whose first top-level object, the holder, carries the tags. Drivers
// follow it at top level and their AOV objects hang below them as children. A test builds this
// tree, calls the sync functions on the document, then reads the names and types back from the
// tree.
class DocumentAovSyncTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterRendererElements();
    doc = BaseDocument::Alloc();
    holder = BaseObject::Alloc(Onull);
    holder->SetName(String("Holder"));
    // Once inserted, the holder belongs to the document, so TearDown frees the document and
    // nothing else.
    doc->InsertObject(holder, nullptr, nullptr);
  }
  void TearDown() override { BaseDocument::Free(doc); }

  // Drivers are chained behind each other through `lastTop`, the first one behind the holder, so
  // document order equals the order of the calls. The AOV objects keep the order of the list,
  // which the name comparisons rely on.
  BaseObject* AddDriver(const char* name, const char* entry, std::initializer_list<const char*> aovs) {
    BaseObject* driver = AllocDriver(name, entry);
    doc->InsertObject(driver, nullptr, lastTop ? lastTop : holder);
    lastTop = driver;
    for (const char* aov : aovs) AllocAovObject(aov)->InsertUnderLast(driver);
    return driver;
  }
  // Reads direct children in sibling order, so comparing the result checks the position of an AOV
  // object as well as its name.
  static std::vector<std::string> AovNamesUnder(const BaseObject* driver) {
    std::vector<std::string> names;
    for (BaseObject* child = driver->GetDown(); child; child = child->GetNext())
      names.push_back(child->GetName().GetUtf8());
    return names;
  }
  // Returns -100 when no child has the name. The tests store -1 and -2 as types, so a missing
  // object can't be mistaken for one of those.
  static Int32 TypeOf(const BaseObject* driver, const char* aov) {
    for (BaseObject* child = driver->GetDown(); child; child = child->GetNext())
      if (child->GetName() == String(aov)) return child->GetDataInstance()->GetInt32(AOV_OBJECT_TYPE);
    return -100;
  }
  // Walks the top level without descending, and the type check leaves out the holder.
  std::vector<BaseObject*> Drivers() {
    std::vector<BaseObject*> drivers;
    for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext())
      if (top->GetType() == kOstrelDriverObjectId) drivers.push_back(top);
    return drivers;
  }

  BaseDocument* doc = nullptr;
  BaseObject* holder = nullptr;
  // Null until AddDriver has run once. Drivers that EnsureAovObject creates are not recorded here.
  BaseObject* lastTop = nullptr;
};

}  // namespace

// No tag uses "old" any more, so the object under "display" is renamed in place. "exr" has no
// "old" to rename and gets a fresh "new" behind its "beauty".
TEST_F(DocumentAovSyncTest, RenamingAnUnusedNameRenamesOrCreatesUnderEveryDriver) {
  BaseObject* display = AddDriver("display", "driver_c4d_display", {"beauty", "old"});
  BaseObject* exr = AddDriver("exr", "driver_exr", {"beauty"});
  BaseTag* tag = AddCustomAovTag(holder, "new", 4);

  EnsureAovObject(doc, String("new"), String("old"), 4, tag);
  EXPECT_EQ(AovNamesUnder(display), (std::vector<std::string>{"beauty", "new"}));
  EXPECT_EQ(AovNamesUnder(exr), (std::vector<std::string>{"beauty", "new"}));
  // "exr" had no such object before the call, so the 4 must come from the type argument.
  EXPECT_EQ(TypeOf(exr, "new"), 4);
  // A display driver was there from the start, so none is added.
  EXPECT_EQ(Drivers().size(), 2u);
}

// The name is shared: the custom tag has moved on to "new", but a mask tag still says "old".
// Renaming would take the object away from the mask tag, so "new" is added beside it.
TEST_F(DocumentAovSyncTest, AnOldNameStillInUseKeepsItsObject) {
  BaseObject* display = AddDriver("display", "driver_c4d_display", {"old"});
  BaseTag* tag = AddCustomAovTag(holder, "new", 1);
  AddObjectMaskTag(holder, "old", 0);

  EnsureAovObject(doc, String("new"), String("old"), 1, tag);
  EXPECT_EQ(AovNamesUnder(display), (std::vector<std::string>{"old", "new"}));
}

// With both names present under a driver, a rename would leave two objects called "new", so the
// old one is deleted instead.
TEST_F(DocumentAovSyncTest, ExistingNewObjectRemovesTheOldOneThroughTheUndoStep) {
  BaseObject* display = AddDriver("display", "driver_c4d_display", {"old", "new"});
  BaseObject* exr = AddDriver("exr", "driver_exr", {"old", "new"});
  BaseTag* tag = AddCustomAovTag(holder, "new", 1);

  // The undo bracket has to surround the call, since the deletions are recorded as entries of the
  // step that is open at that time.
  doc->StartUndo();
  EnsureAovObject(doc, String("new"), String("old"), 1, tag);
  doc->EndUndo();
  EXPECT_EQ(AovNamesUnder(display), std::vector<std::string>{"new"});
  EXPECT_EQ(AovNamesUnder(exr), std::vector<std::string>{"new"});
  ASSERT_EQ(doc->GetUndoSteps().size(), 1u);
  for (const UndoEntry& entry : doc->GetUndoSteps()[0].entries) EXPECT_EQ(entry.type, UNDOTYPE_DELETEOBJ);
  // One deletion for each of the two drivers; nothing was renamed or created.
  EXPECT_EQ(doc->GetUndoSteps()[0].entries.size(), 2u);

  // Without an undo step nothing keeps the removed object: it is freed at once.
  AllocAovObject("gone")->InsertUnderLast(exr);
  // "new" already exists under both drivers, so "gone" is removed rather than renamed. "display"
  // has no "gone" and stays as it was.
  EnsureAovObject(doc, String("new"), String("gone"), 1, tag);
  EXPECT_EQ(AovNamesUnder(exr), std::vector<std::string>{"new"});
}

TEST_F(DocumentAovSyncTest, MissingDisplayDriverIsCreatedForANewName) {
  BaseObject* exr = AddDriver("exr", "driver_exr", {});
  // An empty new name asks for no object, so the display driver stays missing and the count
  // remains one.
  EnsureAovObject(doc, String(""), String("old"), 4, nullptr);
  EXPECT_EQ(Drivers().size(), 1u);

  EnsureAovObject(doc, String("depth"), String(), 4, nullptr);
  const std::vector<BaseObject*> drivers = Drivers();
  ASSERT_EQ(drivers.size(), 2u);
  // Picks whichever driver is not "exr", so the test does not depend on where the new one was
  // inserted.
  BaseObject* display = drivers[0] == exr ? drivers[1] : drivers[0];
  EXPECT_EQ(display->GetName(), String("<display driver>"));
  // The driver keeps its entry as the hash of the entry's name, not as text.
  EXPECT_EQ(display->GetDataInstance()->GetInt32(101), ParamIdHash("driver_c4d_display"));
  // A display driver made on the way starts with "beauty" ahead of the requested name. The
  // existing "exr" receives just "depth".
  EXPECT_EQ(AovNamesUnder(display), (std::vector<std::string>{"beauty", "depth"}));
  EXPECT_EQ(TypeOf(display, "depth"), 4);
  EXPECT_EQ(AovNamesUnder(exr), std::vector<std::string>{"depth"});

  // A null document changes nothing anywhere.
  EnsureAovObject(nullptr, String("other"), String(), 4, nullptr);
  // Type 5 differs from the 4 already stored, so the check at the end would notice a write.
  SetAovType(nullptr, String("depth"), 5);
  SyncAovType(nullptr, nullptr, String("depth"));
  EXPECT_FALSE(IsAovNameUsed(nullptr, String("depth"), nullptr));
  EXPECT_EQ(TypeOf(display, "depth"), 4);
}

// One name is carried by an AOV object, a custom tag and a mask tag. The object stores the type
// itself, while each kind of tag stores an index of its own that is derived from it.
TEST_F(DocumentAovSyncTest, TypesSpreadToEveryCarrierOfTheName) {
  BaseObject* display = AddDriver("display", "driver_c4d_display", {"matte"});
  BaseTag* custom = AddCustomAovTag(holder, "matte", 1);
  BaseTag* mask = AddObjectMaskTag(holder, "matte", 2);
  // The control: it starts with index 1 and must still have it after four type changes to "matte".
  BaseTag* otherName = AddCustomAovTag(holder, "other", 1);

  struct Row {
    Int32 type, customIndex, maskIndex;
  };
  // Type 6, for example, gives custom index 6 and mask index 2, while type 4 gives 4 and 0. The
  // row for type 2 follows one that left the custom index at 4, so its expected 0 shows that the
  // index is overwritten, not left alone.
  for (const Row& row : {Row{4, 4, 0}, Row{2, 0, 0}, Row{6, 6, 2}, Row{5, 5, 1}}) {
    SetAovType(doc, String("matte"), row.type);
    EXPECT_EQ(custom->GetDataInstance()->GetInt32(CUSTOM_AOV_TYPE), row.customIndex) << row.type;
    EXPECT_EQ(mask->GetDataInstance()->GetInt32(OBJECT_MASK_TYPE), row.maskIndex) << row.type;
    EXPECT_EQ(TypeOf(display, "matte"), row.type);
  }
  EXPECT_EQ(otherName->GetDataInstance()->GetInt32(CUSTOM_AOV_TYPE), 1);

  // The AOV object's type wins; when it is not set, the first other tag's type.
  display->GetDown()->GetDataInstance()->SetInt32(AOV_OBJECT_TYPE, -1);
  custom->GetDataInstance()->SetInt32(CUSTOM_AOV_TYPE, 4);
  // The mask tag is the one being synced, so it is not asked for its own type. The object holds
  // -1, the custom tag says 4, and that 4 goes to the object and to the mask tag, whose index
  // falls from 1 to 0.
  SyncAovType(doc, mask, String("matte"));
  EXPECT_EQ(TypeOf(display, "matte"), 4);
  EXPECT_EQ(mask->GetDataInstance()->GetInt32(OBJECT_MASK_TYPE), 0);
  display->GetDown()->GetDataInstance()->SetInt32(AOV_OBJECT_TYPE, -2);
  // Unlike -1, a stored -2 counts as set: the object keeps it, and the custom tag stays at 4.
  SyncAovType(doc, mask, String("matte"));
  EXPECT_EQ(TypeOf(display, "matte"), -2);
  EXPECT_EQ(custom->GetDataInstance()->GetInt32(CUSTOM_AOV_TYPE), 4);
}

// A name also counts as used when an aov_write node in a material's network writes it. The third
// argument of IsAovNameUsed leaves one element out of the search, so a node or tag can ask whether
// anybody else uses its name.
TEST_F(DocumentAovSyncTest, AovWriteNodesOfShaderNetworksUseNames) {
  BaseMaterial* material = shader_doubles::AllocNetworkMaterial("Net");
  doc->InsertMaterial(material);
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(material);
  // The lines below dereference the node master, so the test has to stop here if there is none.
  ASSERT_NE(master, nullptr);
  GvNode* writer = master->CreateNode(nullptr, kOstrelShaderNodeId);
  writer->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, ParamIdHash("aov_write_rgb"));
  writer->GetOpContainerInstance()->SetString(ParamIdHash("aov_write_rgb.aov_name"), String("glow"));
  GvNode* image = master->CreateNode(nullptr, kOstrelShaderNodeId);
  image->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, ParamIdHash("image"));
  // Same parameter id as on the writer, but on a node of type "image". The name must not count,
  // which shows that the node type is checked before the parameter is trusted as an AOV name.
  image->GetOpContainerInstance()->SetString(ParamIdHash("aov_write_rgb.aov_name"), String("other"));
  BaseTag* tag = AddCustomAovTag(holder, "tagged", 1);

  EXPECT_TRUE(IsAovNameUsed(doc, String("glow"), nullptr));
  EXPECT_FALSE(IsAovNameUsed(doc, String("glow"), writer));
  EXPECT_FALSE(IsAovNameUsed(doc, String("other"), nullptr));
  EXPECT_TRUE(IsAovNameUsed(doc, String("tagged"), nullptr));
  // The tag is the sole user of "tagged", so leaving it out makes the name free.
  EXPECT_FALSE(IsAovNameUsed(doc, String("tagged"), tag));
}

}  // namespace document_aov_sync_test
