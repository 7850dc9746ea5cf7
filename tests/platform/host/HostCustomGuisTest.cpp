// The host's own file-name gadget and link box: the value each holds, what the user's pick,
// typing or drop reports to the dialog, and which elements a link box accepts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_customgui_filename.h"
#include "c4d_customgui_linkbox.h"
#include "c4d_treeview.h"
#include "host_testing_app.h"
#include "host_testing_customguis.h"
#include "host_testing_dialogs.h"
#include "../../support/TempFolderTree.h"

namespace host_custom_guis_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Keeps the action messages its gadgets report.
class ActionDialog : public GeDialog {
 public:
  Bool Command(Int32 id, const BaseContainer& msg) override {
    // The message is copied into the list, so a test can read it after the call that reported it
    // has returned.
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
  // The plugin id decides which gadget class is created, so the static cast matches it. A null
  // result stays null and is left for the caller to check.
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
  // Reset after a test as well as before, so scripted answers and recorded selections do not reach
  // the next one.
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
    // Needed for each case, because the recorded file selections add up and the check below
    // expects exactly one.
    hosttest::ResetUserInterface();
    ActionDialog dialog;
    BaseContainer settings;
    // With setting 0 the container stays empty, and the gadget falls back to its load mode.
    if (c.setting) settings.SetBool(c.setting, true);
    FilenameCustomGui* gui = AddFileGadget(dialog, settings);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(dialog.FindCustomGui(201, CUSTOMGUI_FILENAME), gui);

    // The answer has to be scripted before the click, since the click opens the selection and
    // takes the answer at once.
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
  // An empty optional plays the user cancelling the selection.
  hosttest::ScriptFileSelection(std::nullopt);
  hosttest::ClickCustomGui(dialog, 201);
  EXPECT_EQ(gui->GetFilename().GetString().GetUtf8(), "/in/a.png");
  // Covers two things at once: neither the SetData above nor the cancelled pick sends an action to
  // the dialog.
  EXPECT_TRUE(dialog.actions.empty());
}

TEST_F(HostCustomGuisTest, FileGadgetValueFromFilenameStringOrNothing) {
  ActionDialog dialog;
  FilenameCustomGui* gui = AddFileGadget(dialog, BaseContainer());
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(gui->SetData(GeData(String("/a/b.txt"))));
  EXPECT_EQ(gui->GetFilename().GetString().GetUtf8(), "/a/b.txt");
  // A value that is neither a file name nor a string is still accepted, but it empties the path
  // instead of leaving /a/b.txt in place.
  EXPECT_TRUE(gui->SetData(GeData(Int32(3))));
  EXPECT_TRUE(gui->GetFilename().GetString().IsEmpty());

  hosttest::TypeFilename(*gui, Filename(String("/typed/x.exr")));
  // One action after two SetData calls and one typed name: only the user's entry is reported, not
  // values set by code.
  ASSERT_EQ(dialog.actions.size(), 1u);
  EXPECT_EQ(dialog.actions[0].msg.GetFilename(BFM_ACTION_VALUE).GetString().GetUtf8(), "/typed/x.exr");
}

TEST_F(HostCustomGuisTest, LinkBoxAcceptsTheTypesOfItsSettings) {
  BaseDocument* doc = BaseDocument::Alloc();
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  BaseObject* object = BaseObject::Alloc(Onull);
  // The document takes over both elements here; freeing it at the end of the test frees them too.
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
      // Accepted types are the keys of the container, each set to true. These are base types, so
      // Mbase lets in an Mmaterial and Obase an Onull.
      for (Int32 type : c.accepted) accept.SetBool(type, true);
      settings.SetContainer(LINKBOX_ACCEPT_MESSAGE_CONTAINER, accept);
    }
    LinkBoxGui* box = AddLinkBox(dialog, settings);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Accepts(material), c.material);
    EXPECT_EQ(box->Accepts(object), c.object);

    // The object is dropped first, on a box that is still empty, so a refused drop must leave the
    // link null and report nothing.
    EXPECT_EQ(hosttest::DropOnLinkBox(*box, object), c.object);
    EXPECT_EQ(box->GetLink(doc), c.object ? object : nullptr);
    EXPECT_EQ(dialog.actions.size(), c.object ? 1u : 0u);
    EXPECT_TRUE(hosttest::DropOnLinkBox(*box, material) == c.material);
    if (c.material) {
      // Stops the test before back() is called on an empty list. The last action is the one to
      // read: in the "both" case the object's drop has already added one, so the material's is the
      // second.
      ASSERT_FALSE(dialog.actions.empty());
      EXPECT_EQ(dialog.actions.back().id, 301);
      EXPECT_EQ(dialog.actions.back().msg.GetLink(BFM_ACTION_VALUE, doc), material);
      EXPECT_EQ(box->GetLink(doc, Mbase), material);
      // The box holds the material, but a caller asking for an object type gets null and not an
      // element of the wrong type.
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
  // An empty value clears the link and still counts as success, as with the file gadget.
  EXPECT_TRUE(box->SetData(GeData()));
  EXPECT_EQ(box->GetLink(nullptr), nullptr);

  box->SetLink(material);
  // The material must leave the document before it is freed, or the document would still list it
  // when it is freed itself. The box is not told; it has to notice on its own that its element is
  // gone.
  material->Remove();
  BaseMaterial::Free(material);
  EXPECT_EQ(box->GetLink(nullptr), nullptr) << "a freed element leaves the box empty";
  BaseDocument::Free(doc);
}

// A flat list of rows.
class ListFunctions : public TreeViewFunctions {
 public:
  // Keeps a reference and hands out pointers to the elements. The vector must therefore outlive
  // this object and must not be resized while a tree shows it, or those pointers and the focus
  // would dangle.
  explicit ListFunctions(std::vector<int>& rows) : rows_(rows) {}
  void* GetFirst(void*, void*) override { return rows_.empty() ? nullptr : &rows_.front(); }
  void* GetDown(void*, void*, void*) override { return nullptr; }
  void* GetNext(void*, void*, void* obj) override {
    int* row = static_cast<int*>(obj);
    // Ends the list at the last element: with three rows, the one after &rows[2] is the end of the
    // vector, so null is returned and not a pointer past it.
    return row + 1 < rows_.data() + rows_.size() ? row + 1 : nullptr;
  }
  String GetName(void*, void*, void* obj) override { return String(std::to_string(*static_cast<int*>(obj))); }
  // The value doubles as the row's id, so the values within one list should differ, as 10, 11 and
  // 12 do.
  Int GetId(void*, void*, void* obj) override { return *static_cast<int*>(obj); }

 private:
  std::vector<int>& rows_;
};

// The focus is the row last clicked or handed over, and only while the tree still shows it.
TEST_F(HostCustomGuisTest, TheTreesFocusIsTheRowLastClickedOrGivenIt) {
  GeDialog dialog;
  auto* tree = static_cast<TreeViewCustomGui*>(
      dialog.AddCustomGui(1000, CUSTOMGUI_TREEVIEW, String(), BFH_SCALEFIT, 200, 100, BaseContainer()));
  ASSERT_NE(tree, nullptr);
  std::vector<int> rows{10, 11, 12}, other{20};
  ListFunctions list(rows), otherList(other);
  // The root may be null because ListFunctions ignores that argument and reads its own rows.
  tree->SetRoot(nullptr, &list, nullptr);
  EXPECT_EQ(tree->GetFocusItem(), nullptr);
  // Rows are counted from 0, so this clicks the one holding 11.
  hosttest::ClickTreeRow(*tree, 1, SELECTION_NEW);
  EXPECT_EQ(tree->GetFocusItem(), &rows[1]);
  tree->SetFocusItem(&rows[2]);
  EXPECT_EQ(tree->GetFocusItem(), &rows[2]);
  hosttest::ClickTreeRow(*tree, 0, SELECTION_NEW);
  EXPECT_EQ(tree->GetFocusItem(), &rows[0]);
  // The pointer is valid but belongs to the other list, so walking this tree's rows never meets
  // it.
  tree->SetFocusItem(&other[0]);
  EXPECT_EQ(tree->GetFocusItem(), nullptr) << "a row the tree does not show";
  tree->SetRoot(nullptr, &otherList, nullptr);
  EXPECT_EQ(tree->GetFocusItem(), nullptr) << "a new tree starts without a focus";
}

// A search looks through the folder's own files before its sub-folders and matches the
// file part of the name only.
TEST(HostFiles, SearchingAFolderFindsTheFileNearestTheTopByItsFilePart) {
  TempFolderTree folder;
  // The deeper file is created before the one at the top, so the expected match cannot come from
  // the order of creation.
  folder.AddFile("b/deep/wood.png");
  const std::string top = folder.AddFile("wood.png");
  const std::string inA = folder.AddFile("a/stone.png");
  folder.AddFile("c/stone.png");
  // Starts out filled, so the first search has to replace the old content and not merely leave it.
  Filename found(String("left over"));
  // The folder "elsewhere" does not exist in the tree; only wood.png is compared, and the copy at
  // the top wins over b/deep/wood.png.
  EXPECT_TRUE(GeSearchFile(Filename(String(folder.Root())), Filename(String("elsewhere/wood.png")), &found));
  EXPECT_EQ(found.GetString().GetUtf8(), top);
  EXPECT_TRUE(GeSearchFile(Filename(String(folder.Root())), Filename(String("stone.png")), &found));
  // Both stone.png files lie one level down; the one in a is expected, not the one in c.
  EXPECT_EQ(found.GetString().GetUtf8(), inA);
  // Case counts, so "Stone.png" does not match stone.png. The miss also clears the result, which
  // still held the path in a from the search before.
  EXPECT_FALSE(GeSearchFile(Filename(String(folder.Root())), Filename(String("Stone.png")), &found));
  EXPECT_TRUE(found.IsEmpty());
  EXPECT_FALSE(GeSearchFile(Filename(String(folder.Path("missing"))), Filename(String("stone.png")), &found));
  // An empty folder name is a miss like a missing folder, and does not fall back to searching
  // somewhere else.
  EXPECT_FALSE(GeSearchFile(Filename(), Filename(String("stone.png")), &found));
}

}  // namespace

}  // namespace host_custom_guis_test
