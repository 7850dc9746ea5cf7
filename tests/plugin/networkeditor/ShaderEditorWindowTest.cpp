// The shader network editor's window: how users open it (its command, the material's button,
// the open-editor command, a new empty material), the material selection it follows, its
// menus and settings, the per-material histogram state, the commands that act on it and its
// end with the plug-in.
#include "ShaderEditorFixture.h"

#include "c4d_description.h"
#include "host_testing_app.h"
#include "host_testing_registry.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/material/OstrelShaderNetworkMaterial.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/documents/DocumentServices.h"

namespace shader_editor_test {
namespace {

// FindOpenDialog looks the window up by the editor's id and must return the same object that
// OpenEditor gave, so the dialog users see and the editor the other tests drive are one.
TEST_F(ShaderEditorTest, CommandOpensTheWindowOnTheActiveMaterial) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  ASSERT_TRUE(editor->IsOpen());
  EXPECT_EQ(hosttest::FindOpenDialog(kShaderNetworkEditorId), editor);
  EXPECT_EQ(hosttest::DialogTitle(*editor), "Ostrel Shader Network Editor");
  EXPECT_EQ(editor->GetNodeMaster(), master);
  EXPECT_EQ(editor->GetOwner(), material);
  // The node columns and the empty-state group take turns: with a network to show, the columns are
  // visible and the group is hidden. Without one, the group with its hint comes up, as the
  // selection test checks.
  EXPECT_FALSE(Hidden(*editor, NODE_EDITOR_COLUMNS));
  EXPECT_TRUE(Hidden(*editor, NODE_EDITOR_EMPTY_GROUP));
  // The three ports of a network are there; the histogram port only once it is shown.
  GvNode* root = master->GetRoot();
  for (Int32 port : {OSTREL_ROOT_PORT_SHADER, OSTREL_ROOT_PORT_DISPLACEMENT, OSTREL_ROOT_PORT_VIEWPORT})
    EXPECT_NE(root->GetOutPortFirstMainID(port), nullptr) << port;
  EXPECT_EQ(root->GetOutPortFirstMainID(SHADER_EDITOR_HISTOGRAM_PORT), nullptr);
  // The allowed list already names the histogram port although the root does not carry it yet, so
  // it says which ports the root may have, not which it has. The vectors are compared element by
  // element, so the order counts too.
  EXPECT_EQ(editor->GetAllowedRootPorts(), (std::vector<Int32>{OSTREL_ROOT_PORT_SHADER, OSTREL_ROOT_PORT_DISPLACEMENT,
                                                                OSTREL_ROOT_PORT_VIEWPORT, SHADER_EDITOR_HISTOGRAM_PORT}));
}

TEST_F(ShaderEditorTest, WindowFollowsTheMaterialSelection) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  doc->SetActiveMaterial(nullptr, SELECTION_NEW);
  // The document's active material changes first and the event is delivered after it. The handler
  // looks at the document at that moment, so the reverse order would leave the window on the old
  // material.
  Deliver(EVMSG_MATERIALSELECTION);
  EXPECT_EQ(editor->GetNodeMaster(), nullptr);
  EXPECT_FALSE(Hidden(*editor, NODE_EDITOR_EMPTY_GROUP));
  EXPECT_EQ(hosttest::DialogGadget(*editor, NODE_EDITOR_EMPTY_TEXT)->name,
            "Please select an Ostrel Material to display.");

  doc->SetActiveMaterial(material, SELECTION_NEW);
  Deliver(EVMSG_MATERIALSELECTION);
  EXPECT_EQ(editor->GetNodeMaster(), master);
  EXPECT_TRUE(Hidden(*editor, NODE_EDITOR_EMPTY_GROUP));

  // A material of another type is active but has no shader network, so the window must fall back
  // to the same empty state as with no selection at all. Once inserted, the material belongs to
  // the document, which is why the test does not free it.
  BaseMaterial* standard = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(standard);
  doc->SetActiveMaterial(standard, SELECTION_NEW);
  Deliver(EVMSG_MATERIALSELECTION);
  EXPECT_EQ(editor->GetNodeMaster(), nullptr);
  EXPECT_FALSE(Hidden(*editor, NODE_EDITOR_EMPTY_GROUP));
}

TEST_F(ShaderEditorTest, UsersReachTheEditorFromTheMaterialAndItsCommands) {
  // Adding a second material leaves the first one active: the open-editor command below still
  // opens on the fixture's material. That gives the button further down a different owner to
  // switch to.
  BaseMaterial* other = AddMaterial("Other");
  // The open-editor command takes the active material.
  ASSERT_NE(Command(1036012), nullptr);
  Command(1036012)->Execute(doc, nullptr);
  OstrelShaderNetworkEditor* editor = OstrelShaderNetworkEditor::GetInstance();
  ASSERT_TRUE(editor->IsOpen());
  EXPECT_EQ(editor->GetOwner(), material);

  // The material's "Edit" button.
  DescriptionCommand button;
  // The button message carries the id of the pressed element. It goes straight to the second
  // material, so the editor must open on the material that received the message rather than on the
  // one the command took before.
  button._descId = DescID(SHADER_NETWORK_EDIT);
  other->Message(MSG_DESCRIPTION_COMMAND, &button);
  EXPECT_EQ(editor->GetOwner(), other);

  // The editor command brings the open window to the front with what it shows.
  Command(kShaderNetworkEditorId)->Execute(doc, nullptr);
  // The owner stays the one the button chose. The command must not start over from the active
  // material when a window is already open, or the user would lose the network in view.
  EXPECT_EQ(editor->GetOwner(), other);
}

TEST_F(ShaderEditorTest, InsertingAnEmptyNetworkMaterialOpensTheEditorOnIt) {
  BaseMaterial* fresh = AddMaterial("Fresh");
  hosttest::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_MATERIAL_INSERT, fresh);
  // GetExisting does not create an editor; it returns null when there is none, as the plug-in end
  // test shows. This lookup therefore cannot bring about the very window it checks for.
  OstrelShaderNetworkEditor* editor = OstrelShaderNetworkEditor::GetExisting();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsOpen());
  EXPECT_EQ(editor->GetOwner(), fresh);
}

TEST_F(ShaderEditorTest, MenusListTheEditorsEntriesWithTheirChecks) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  std::vector<std::string> texts;
  // Each entry is flattened to its top-level menu, a colon and its text. A separator has an empty
  // text, so "File:" alone stands for a line between groups, and the comparison covers the
  // grouping and order as well as the names.
  for (const hosttest::MenuEntryRecord& entry : hosttest::DialogMenu(*editor))
    texts.push_back(entry.path.front() + ":" + entry.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "File:Import...", "File:", "File:Export to OSC...", "File:Export selected to OSC...",
                       "File:Export to MaterialX...", "File:Export selected to MaterialX...", "File:",
                       "File:Convert to Node Material", "File:Copy & convert to Node Material", "Edit:Optimize nodes",
                       "Edit:Align nodes", "Edit:Delete unused shaders", "Edit:Create reference", "Edit:",
                       "Edit:Automatic node optimization", "Edit:Auto connect after delete",
                       "Edit:Auto open file browser when creating an image shader", "View:Show attributes",
                       "View:Show shader list", "View:Detach material preview", "Preset:Load preset...", "Preset:",
                       "Preset:Save preset...", "Preset:Save preset from selection...", "Preset:",
                       "Preset:Delete preset...", "Texture:Load textures...", "Texture:Write texture...", "Texture:",
                       "Texture:Show histogram", "Help:Info...", "Help:User Guide"}));
  // These are the states a new editor starts with: the file browser opens by itself, the preview
  // is docked and the histogram is hidden. Other tests toggle away from them and rely on these
  // starting points.
  EXPECT_TRUE(hosttest::DialogMenuEntry(*editor, SHADER_EDITOR_MENU_AUTO_FILE_BROWSER)->checked);
  EXPECT_FALSE(hosttest::DialogMenuEntry(*editor, SHADER_EDITOR_MENU_DETACH_PREVIEW)->checked);
  EXPECT_FALSE(hosttest::DialogMenuEntry(*editor, SHADER_EDITOR_MENU_HISTOGRAM)->checked);

  // Choosing the entry toggles the option, here from on to off. The check in the menu has to
  // follow at once, without the window being reopened.
  editor->Command(SHADER_EDITOR_MENU_AUTO_FILE_BROWSER, BaseContainer());
  EXPECT_FALSE(editor->IsAutoOpenFileBrowser());
  EXPECT_FALSE(hosttest::DialogMenuEntry(*editor, SHADER_EDITOR_MENU_AUTO_FILE_BROWSER)->checked);
}

TEST_F(ShaderEditorTest, HelpUserGuideOpensTheGuidesPageOnTheShaderNetworkMaterial) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  // The list of opened addresses may already hold earlier ones, so the test compares against the
  // count taken before the command: exactly one more, and the last one is the help page.
  const size_t before = hosttest::OpenedAddresses().size();
  editor->Command(NODE_EDITOR_MENU_USER_GUIDE, BaseContainer());
  const std::vector<std::string> opened = hosttest::OpenedAddresses();
  ASSERT_EQ(opened.size(), before + 1);
  EXPECT_EQ(opened.back(), MaterialHelpUrl().GetUtf8());
}

TEST_F(ShaderEditorTest, PanelsStayWhereTheDetachedPreviewOrTheHistogramNeedThem) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  // The wish to hide the list is recorded here but has no effect while the preview is docked in
  // that panel. It is not lost: detaching the preview hides the column with no further list
  // command, and docking it again brings the column back.
  editor->Command(NODE_EDITOR_MENU_SHOW_NODE_LIST, BaseContainer());
  // The docked preview keeps the list panel.
  EXPECT_FALSE(Hidden(*editor, NODE_EDITOR_NODE_LIST_COLUMN));
  editor->Command(SHADER_EDITOR_MENU_DETACH_PREVIEW, BaseContainer());
  EXPECT_TRUE(Hidden(*editor, NODE_EDITOR_NODE_LIST_COLUMN));
  editor->Command(SHADER_EDITOR_MENU_DETACH_PREVIEW, BaseContainer());
  EXPECT_FALSE(editor->IsPreviewDetached());
  EXPECT_FALSE(Hidden(*editor, NODE_EDITOR_NODE_LIST_COLUMN));

  // The histogram lives in the attribute panel.
  editor->Command(NODE_EDITOR_MENU_SHOW_ATTRIBUTES, BaseContainer());
  EXPECT_TRUE(Hidden(*editor, NODE_EDITOR_ATTRIBUTES_COLUMN));
  // Showing the histogram opens the column that the user has just hidden, and hiding it closes the
  // column again. The histogram must therefore only override the user's choice for the attribute
  // panel, not overwrite it.
  editor->Command(SHADER_EDITOR_MENU_HISTOGRAM, BaseContainer());
  EXPECT_FALSE(Hidden(*editor, NODE_EDITOR_ATTRIBUTES_COLUMN));
  editor->Command(SHADER_EDITOR_MENU_HISTOGRAM, BaseContainer());
  EXPECT_TRUE(Hidden(*editor, NODE_EDITOR_ATTRIBUTES_COLUMN));
}

// A node shows as its entry tells the editor: a renderer shader by its shader entry (2 when the
// entry names nothing else), a host shader by its row of the host-shader table, anything
// without an entry (the root) as 0.
TEST_F(ShaderEditorTest, NodesShowAsTheirEntriesSay) {
  // No window is opened in this test: the display mode comes from the node's own data, so an
  // editor object that was never shown on screen is enough to ask.
  const OstrelShaderNetworkEditor* editor = OstrelShaderNetworkEditor::GetInstance();
  GvNode* bitmap = OstrelShaderNetwork::CreateGvShaderNode(master, ID_C4D_SHADER_GV_OPERATOR, Xbitmap, 0, 0, nullptr);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(editor->GetNodeDisplayMode(AddNode("flat", "flat")), 2);
  EXPECT_EQ(editor->GetNodeDisplayMode(bitmap), 1);
  EXPECT_EQ(editor->GetNodeDisplayMode(master->GetRoot()), 0);
  // A null node counts as one without an entry and gives 0, the same as the root, so callers need
  // no check of their own.
  EXPECT_EQ(editor->GetNodeDisplayMode(nullptr), 0);
}

TEST_F(ShaderEditorTest, SettingsAreStoredUnderTheEditorId) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  // Both options are moved away from their starting values, the file browser from on to off and
  // the preview from docked to detached. Otherwise a new editor with nothing but its defaults
  // would pass the checks at the end.
  editor->Command(SHADER_EDITOR_MENU_AUTO_FILE_BROWSER, BaseContainer());
  editor->Command(SHADER_EDITOR_MENU_DETACH_PREVIEW, BaseContainer());
  editor->SaveSettings();
  const BaseContainer* settings = GetPluginSettingsContainer(kShaderNetworkEditorId);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetInt32(NODE_EDITOR_SETTING_VERSION), 1000167);
  // The fallback given here is true, so a missing key would fail the check; only a stored false
  // passes. The next line works the other way round, because GetBool without a fallback gives
  // false for a missing key.
  EXPECT_FALSE(settings->GetBool(SHADER_EDITOR_SETTING_AUTO_FILE_BROWSER, true));
  EXPECT_TRUE(settings->GetBool(SHADER_EDITOR_SETTING_PREVIEW_DETACHED));
  EXPECT_TRUE(settings->GetBool(NODE_EDITOR_SETTING_SHOW_NODE_LIST));

  // A new editor reads them back.
  OstrelShaderNetworkEditor::FreeInstance();
  // The old editor had to be freed first. With it still alive, the same object could answer from
  // its members and nothing would show that the settings were read back.
  OstrelShaderNetworkEditor* again = OpenEditor();
  EXPECT_FALSE(again->IsAutoOpenFileBrowser());
  EXPECT_TRUE(again->IsPreviewDetached());
}

TEST_F(ShaderEditorTest, HistogramPortIsAddedOnceAndStateFollowsEachMaterial) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  // ShowHistogram is a toggle: the three calls show, hide and show again. The first adds the port
  // to the root, hiding leaves it there, and the third must find it instead of adding a second
  // one, hence the count of 1 with the histogram visible.
  editor->ShowHistogram();
  editor->ShowHistogram();
  editor->ShowHistogram();
  GvNode* root = master->GetRoot();
  Int32 ports = 0;
  for (Int32 i = 0; i < root->GetOutPortCount(); ++i)
    if (root->GetOutPort(i)->GetMainID() == SHADER_EDITOR_HISTOGRAM_PORT) ++ports;
  EXPECT_EQ(ports, 1);
  EXPECT_TRUE(editor->IsHistogramVisible());
  HistogramSettings wide;
  wide.width = 1024;
  wide.markers[0] = 12;
  // The settings go to the material being edited, not to the editor as a whole. The width of 1024
  // and the marker at 12 differ from the defaults, so they can be told apart after the switch to
  // another material and back.
  editor->SetHistogramSettings(wide);

  BaseMaterial* other = AddMaterial("B");
  editor->OpenEditor(OstrelShaderNetwork::GetNodeMaster(other), false);
  // A material without stored histogram state starts from the defaults: hidden, mode 0, 800 by
  // 600, and -1 for a marker that is not set. Nothing of the first material's 1024 and 12 may
  // carry over.
  EXPECT_FALSE(editor->IsHistogramVisible());
  EXPECT_EQ(editor->GetHistogramSettings().mode, 0);
  EXPECT_EQ(editor->GetHistogramSettings().width, 800);
  EXPECT_EQ(editor->GetHistogramSettings().height, 600);
  EXPECT_EQ(editor->GetHistogramSettings().markers[0], -1);

  editor->OpenEditor(master, false);
  EXPECT_TRUE(editor->IsHistogramVisible());
  EXPECT_EQ(editor->GetHistogramSettings().width, 1024);
  EXPECT_EQ(editor->GetHistogramSettings().markers[0], 12);
  // The visible flag lies in the material's own container, which is how it can differ per material
  // while the editor's window settings are shared under the editor's id.
  EXPECT_TRUE(material->GetDataInstance()->GetBool(SHADER_EDITOR_MATERIAL_HISTOGRAM_VISIBLE));
}

TEST_F(ShaderEditorTest, StoredHistogramSettingsOutsideTheirRangeAreDroppedOrClamped) {
  struct Case {
    Int32 width, height, marker;
    Int32 expectWidth, expectHeight, expectMarker;
  };
  // Sizes are clamped to 2 to 8192: a width of 0 and a height of -5 both become 2, and 100000
  // becomes 8192. Markers are valid from 0 to 249 and are dropped outside that range, not clamped:
  // 250 and -7 both become -1, since a marker moved to the edge would point at a bin the user
  // never chose.
  const Case cases[] = {
      {1024, 600, 249, 1024, 600, 249},  // in range
      {0, -5, 250, 2, 2, -1},            // past the last bin; sizes below 2
      {100000, 9000, 5000, 8192, 8192, -1},
      {800, 600, -7, 800, 600, -1},
  };
  for (const Case& c : cases) {
    BaseContainer data;
    data.SetInt32(SHADER_EDITOR_MATERIAL_HISTOGRAM_WIDTH, c.width);
    data.SetInt32(SHADER_EDITOR_MATERIAL_HISTOGRAM_HEIGHT, c.height);
    // The markers are stored under consecutive ids, so the base id plus 3 holds the one that is
    // read back at index 3. Other ids must stay clear of that run.
    data.SetInt32(SHADER_EDITOR_MATERIAL_HISTOGRAM_MARKERS + 3, c.marker);
    const HistogramSettings read = HistogramSettings::Read(data);
    EXPECT_EQ(read.width, c.expectWidth) << c.width;
    EXPECT_EQ(read.height, c.expectHeight) << c.height;
    EXPECT_EQ(read.markers[3], c.expectMarker) << c.marker;
  }
}

TEST_F(ShaderEditorTest, SwatchEventsMarkTheHistogramOnlyForTheEditedMaterial) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  // Showing a histogram that nothing is connected to leaves it up to date. It is hidden again
  // before the events arrive, so that a mark they set stays until the next time it is shown.
  editor->ShowHistogram();
  ASSERT_FALSE(editor->IsHistogramStale());
  editor->ShowHistogram();  // hidden again
  BaseMaterial* other = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  // The event carries a material's address as a plain number. It marks the histogram only when
  // that address is the edited material's; this material was never inserted anywhere, so the test
  // owns it and frees it after the delivery.
  Deliver(kShaderNetworkEditorId, SHADER_EDITOR_EVENT_SWATCH, reinterpret_cast<UInt64>(other));
  BaseMaterial::Free(other);
  EXPECT_FALSE(editor->IsHistogramStale());
  Deliver(kShaderNetworkEditorId, SHADER_EDITOR_EVENT_SWATCH, reinterpret_cast<UInt64>(material));
  EXPECT_TRUE(editor->IsHistogramStale());
  GvNode* image = AddNode("image", "image");
  // The connection needs the histogram port on the root, which the first ShowHistogram call of
  // this test added and which stays while the histogram is hidden. An empty result would mean that
  // nothing was connected.
  ASSERT_FALSE(OstrelShaderNetwork::ConnectToGvRoot(image, 0, SHADER_EDITOR_HISTOGRAM_PORT).IsEmpty());
  editor->ShowHistogram();
  // Showing the histogram clears the mark that the swatch event left, and the node connected to
  // the histogram port becomes the one it is taken from.
  EXPECT_FALSE(editor->IsHistogramStale());
  EXPECT_EQ(editor->GetHistogramNode(), image);
}

TEST_F(ShaderEditorTest, WindowCommandsActOnlyOnTheOpenEditor) {
  // Inserting the empty material opened the window; the user closes it.
  if (OstrelShaderNetworkEditor* open = OstrelShaderNetworkEditor::GetExisting()) hosttest::ClickCloseBox(*open);
  CommandData* histogram = Command(1038078);
  ASSERT_NE(histogram, nullptr);
  // With the window closed the command still reports success but changes nothing: the histogram
  // stays hidden. The same command on the open editor further down does toggle it, so the open
  // window makes the difference.
  EXPECT_TRUE(histogram->Execute(doc, nullptr));
  EXPECT_FALSE(OstrelShaderNetworkEditor::GetInstance()->IsHistogramVisible());
  OstrelShaderNetworkEditor* editor = OpenEditor();
  EXPECT_TRUE(histogram->Execute(doc, nullptr));
  EXPECT_TRUE(editor->IsHistogramVisible());
  // These commands are only looked up, not run. A missing registration would show up here with its
  // id, as the loop prints the one that failed.
  for (Int32 id : {1034199, 1034200, 1034201, 1035620, 1039770, 1039771, 1035633, 1036619, 1037823, 1039812, 1053625,
                   1060654, 1054350})
    EXPECT_NE(Command(id), nullptr) << id;
}

TEST_F(ShaderEditorTest, ALayoutRestoreSynchronisesOnlyAnEditorThatNeverHadANetwork) {
  // The window is closed and its editor freed, so GetInstance below makes a new editor that never
  // had a network. An editor left from the fixture could already have one, and the first restore
  // would then not synchronise.
  if (OstrelShaderNetworkEditor* open = OstrelShaderNetworkEditor::GetExisting()) open->Close();
  OstrelShaderNetworkEditor::FreeInstance();
  OstrelShaderNetworkEditor* editor = nullptr;
  CommandData* command = Command(kShaderNetworkEditorId);
  ASSERT_NE(command, nullptr);
  EXPECT_FALSE(OstrelShaderNetworkEditor::GetInstance()->IsDocumentSynced());
  // The first restore finds an editor without a network and takes the one of the active material.
  // The second runs with no active material at all, where synchronising again would leave the
  // editor empty.
  command->RestoreLayout(nullptr);
  editor = OstrelShaderNetworkEditor::GetInstance();
  EXPECT_EQ(editor->GetNodeMaster(), master);
  // Once it had one, a restore keeps what it shows, whatever the document's active material.
  doc->SetActiveMaterial(nullptr, SELECTION_NEW);
  command->RestoreLayout(nullptr);
  EXPECT_EQ(editor->GetNodeMaster(), master);
}

TEST_F(ShaderEditorTest, PluginEndClosesAndFreesTheEditor) {
  OpenEditor();
  // An editor has to exist before the plug-in ends; without this check, the null results
  // afterwards would hold even if the end freed nothing.
  ASSERT_NE(OstrelShaderNetworkEditor::GetExisting(), nullptr);
  hosttest::EndModule();
  EXPECT_FALSE(PluginStarted);
  EXPECT_EQ(OstrelShaderNetworkEditor::GetExisting(), nullptr);
  EXPECT_EQ(hosttest::FindOpenDialog(kShaderNetworkEditorId), nullptr);
  OstrelShaderNetworkEditor::FreeInstance();  // harmless on an empty slot
  EXPECT_EQ(OstrelShaderNetworkEditor::GetExisting(), nullptr);
}

}  // namespace
}  // namespace shader_editor_test
