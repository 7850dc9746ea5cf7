// The host's own file-name gadget and link box: the value each holds, what the user's pick,
// typing or drop reports to the dialog, and which elements a link box accepts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_customgui_filename.h"
#include "c4d_customgui_linkbox.h"
#include "host_testing_app.h"
#include "host_testing_customguis.h"
#include "host_testing_dialogs.h"

namespace host_custom_guis_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Keeps the action messages its gadgets report.
class ActionDialog : public GeDialog {
 public:
  Bool Command(Int32 id, const BaseContainer& msg) override {
    actions.push_back({id, msg});
    return true;
  }
  struct Action {
    Int32 id;
    BaseContainer msg;
  };
  std::vector<Action> actions;
};

FilenameCustomGui* AddFileGadget(GeDialog& dialog, const BaseContainer& settings) {
  return static_cast<FilenameCustomGui*>(
      dialog.AddCustomGui(201, CUSTOMGUI_FILENAME, String(), BFH_SCALEFIT, 100, 10, settings));
}

LinkBoxGui* AddLinkBox(GeDialog& dialog, const BaseContainer& settings) {
  return static_cast<LinkBoxGui*>(
      dialog.AddCustomGui(301, CUSTOMGUI_LINKBOX, String(), BFH_SCALEFIT, 200, 10, settings));
}

class HostCustomGuisTest : public ::testing::Test {
 protected:
  void SetUp() override { hosttest::ResetUserInterface(); }
  void TearDown() override { hosttest::ResetUserInterface(); }
};

TEST_F(HostCustomGuisTest, FileGadgetPicksInTheModeOfItsSettings) {
  struct Case {
    const char* what;
    Int32 setting;  // 0: none
    Int32 mode;
  };
  const Case cases[] = {
      {"load", 0, FILESELECT_LOAD},
      {"save", FILENAME_SAVE, FILESELECT_SAVE},
      {"folder", FILENAME_DIRECTORY, FILESELECT_DIRECTORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hosttest::ResetUserInterface();
    ActionDialog dialog;
    BaseContainer settings;
    if (c.setting) settings.SetBool(c.setting, true);
    FilenameCustomGui* gui = AddFileGadget(dialog, settings);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(dialog.FindCustomGui(201, CUSTOMGUI_FILENAME), gui);

    hosttest::ScriptFileSelection(std::string("/out/beauty.exr"));
    EXPECT_EQ(hosttest::ClickCustomGui(dialog, 201), 1);
    ASSERT_EQ(hosttest::FileSelections().size(), 1u);
    EXPECT_EQ(hosttest::FileSelections()[0].mode, c.mode);
    EXPECT_EQ(gui->GetData().GetFilename().GetString().GetUtf8(), "/out/beauty.exr");
    ASSERT_EQ(dialog.actions.size(), 1u);
    EXPECT_EQ(dialog.actions[0].id, 201);
    EXPECT_EQ(dialog.actions[0].msg.GetType(BFM_ACTION_VALUE), DA_FILENAME);
    EXPECT_EQ(dialog.actions[0].msg.GetFilename(BFM_ACTION_VALUE).GetString().GetUtf8(), "/out/beauty.exr");
  }
}

TEST_F(HostCustomGuisTest, FileGadgetKeepsItsPathWhenThePickIsCancelled) {
  ActionDialog dialog;
  FilenameCustomGui* gui = AddFileGadget(dialog, BaseContainer());
  ASSERT_NE(gui, nullptr);
  gui->SetData(GeData(Filename(String("/in/a.png"))));
  hosttest::ScriptFileSelection(std::nullopt);
  hosttest::ClickCustomGui(dialog, 201);
  EXPECT_EQ(gui->GetFilename().GetString().GetUtf8(), "/in/a.png");
  EXPECT_TRUE(dialog.actions.empty());
}

TEST_F(HostCustomGuisTest, FileGadgetValueFromFilenameStringOrNothing) {
  ActionDialog dialog;
  FilenameCustomGui* gui = AddFileGadget(dialog, BaseContainer());
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(gui->SetData(GeData(String("/a/b.txt"))));
  EXPECT_EQ(gui->GetFilename().GetString().GetUtf8(), "/a/b.txt");
  EXPECT_TRUE(gui->SetData(GeData(Int32(3))));
  EXPECT_TRUE(gui->GetFilename().GetString().IsEmpty());

  hosttest::TypeFilename(*gui, Filename(String("/typed/x.exr")));
  ASSERT_EQ(dialog.actions.size(), 1u);
  EXPECT_EQ(dialog.actions[0].msg.GetFilename(BFM_ACTION_VALUE).GetString().GetUtf8(), "/typed/x.exr");
}

TEST_F(HostCustomGuisTest, LinkBoxAcceptsTheTypesOfItsSettings) {
  BaseDocument* doc = BaseDocument::Alloc();
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  BaseObject* object = BaseObject::Alloc(Onull);
  doc->InsertMaterial(material);
  doc->InsertObject(object, nullptr, nullptr);

  struct Case {
    const char* what;
    std::vector<Int32> accepted;  // empty: no accept container
    bool material, object;
  };
  const Case cases[] = {
      {"anything", {}, true, true},
      {"materials", {Mbase}, true, false},
      {"objects", {Obase}, false, true},
      {"both", {Mbase, Obase}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActionDialog dialog;
    BaseContainer settings;
    if (!c.accepted.empty()) {
      BaseContainer accept;
      for (Int32 type : c.accepted) accept.SetBool(type, true);
      settings.SetContainer(LINKBOX_ACCEPT_MESSAGE_CONTAINER, accept);
    }
    LinkBoxGui* box = AddLinkBox(dialog, settings);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Accepts(material), c.material);
    EXPECT_EQ(box->Accepts(object), c.object);

    EXPECT_EQ(hosttest::DropOnLinkBox(*box, object), c.object);
    EXPECT_EQ(box->GetLink(doc), c.object ? object : nullptr);
    EXPECT_EQ(dialog.actions.size(), c.object ? 1u : 0u);
    EXPECT_TRUE(hosttest::DropOnLinkBox(*box, material) == c.material);
    if (c.material) {
      ASSERT_FALSE(dialog.actions.empty());
      EXPECT_EQ(dialog.actions.back().id, 301);
      EXPECT_EQ(dialog.actions.back().msg.GetLink(BFM_ACTION_VALUE, doc), material);
      EXPECT_EQ(box->GetLink(doc, Mbase), material);
      EXPECT_EQ(box->GetLink(doc, Obase), nullptr);
    }
  }
  BaseDocument::Free(doc);
}

TEST_F(HostCustomGuisTest, LinkBoxValueFollowsItsElement) {
  BaseDocument* doc = BaseDocument::Alloc();
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  BaseContainer accept;
  accept.SetBool(Mbase, true);
  BaseContainer settings;
  settings.SetContainer(LINKBOX_ACCEPT_MESSAGE_CONTAINER, accept);
  ActionDialog dialog;
  LinkBoxGui* box = AddLinkBox(dialog, settings);
  ASSERT_NE(box, nullptr);

  BaseLink link;
  link.SetLink(material);
  EXPECT_TRUE(box->SetData(GeData(link)));
  EXPECT_EQ(box->GetData().GetLink(doc), material);
  EXPECT_TRUE(box->SetData(GeData()));
  EXPECT_EQ(box->GetLink(nullptr), nullptr);

  box->SetLink(material);
  material->Remove();
  BaseMaterial::Free(material);
  EXPECT_EQ(box->GetLink(nullptr), nullptr) << "a freed element leaves the box empty";
  BaseDocument::Free(doc);
}

}  // namespace

}  // namespace host_custom_guis_test
