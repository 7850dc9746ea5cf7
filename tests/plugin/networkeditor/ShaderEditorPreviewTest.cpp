// The shader network editor's material preview: docked above the node list, or detached into
// its own window (command 1039064), which takes the preview over and gives it back when it
// closes; the preview's settings go back into the material.
#include "ShaderEditorFixture.h"

#include <cstdint>

#include "host_testing_gui.h"
#include "plugin/customgui/OstrelMatPreviewCustomGui.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"

namespace shader_editor_test {
namespace {

// Checks which of two preview gadgets the editor hands out, the docked one or the one in the
// detached window, and which material that gadget shows. Selecting a material takes two steps, the
// document's active material and then the event that tells the editor. The handover between the
// gadgets also finishes with an event, so the tests deliver special events after detaching or
// closing before they look at the final state. Settings travel from the material into the gadget
// when it is shown, and back when the gadget's command arrives.
class EditorPreview : public ShaderEditorTest {
protected:
  void SetUp() override {
    ShaderEditorTest::SetUp();
    editor = OpenEditor();
  }
  // Finds the docked gadget by its id in the editor, whichever preview is in use at the moment. A
  // failed lookup stays null through the cast.
  iOstrelMatPreviewCustomGui* Docked() const {
    return static_cast<iOstrelMatPreviewCustomGui*>(
        editor->FindCustomGui(SHADER_EDITOR_PREVIEW_GUI, kOstrelMatPreviewCustomGui));
  }
  // Null has two meanings here: the editor has no preview at all, or its preview has no material.
  // Tests that need to tell them apart check GetPreviewGui() as well.
  BaseList2D* Shown() const { return editor->GetPreviewGui() ? editor->GetPreviewGui()->GetValue().material : nullptr; }
  // Setting the active material does not reach the editor by itself; the event makes it follow.
  void SelectMaterial(BaseMaterial* selected) {
    doc->SetActiveMaterial(selected, SELECTION_NEW);
    Deliver(EVMSG_MATERIALSELECTION);
  }
  // Init ties the value to the material, which is how ApplyToMaterial, taking no argument, knows
  // where to write. Only the size is changed in between.
  static void StorePreviewSize(BaseMaterial* of, Int32 size) {
    OstrelMatPreviewData value;
    value.Init(of);
    value.size = size;
    value.ApplyToMaterial();
  }

  OstrelShaderNetworkEditor* editor = nullptr;
};

TEST_F(EditorPreview, DockedPreviewShowsTheEditedMaterialWithItsStoredSettings) {
  const auto gadget = hosttest::DialogGadget(*editor, SHADER_EDITOR_PREVIEW_GUI);
  ASSERT_TRUE(gadget);
  EXPECT_EQ(gadget->customGuiId, kOstrelMatPreviewCustomGui);
  EXPECT_EQ(gadget->parent, SHADER_EDITOR_PREVIEW_GROUP);
  EXPECT_EQ(hosttest::DialogGadget(*editor, SHADER_EDITOR_PREVIEW_GROUP)->parent, NODE_EDITOR_NODE_LIST_COLUMN);
  ASSERT_NE(Docked(), nullptr);
  EXPECT_EQ(editor->GetPreviewGui(), Docked());
  EXPECT_EQ(Docked()->GetLayoutMode(), 2);
  EXPECT_EQ(Shown(), material);

  // A new empty material opens the editor on itself: the user goes back first.
  BaseMaterial* other = AddMaterial("Other");
  SelectMaterial(material);
  // Stored before the material is selected, so that the preview has to read 2004 from the material
  // when it switches over.
  StorePreviewSize(other, 2004);
  SelectMaterial(other);
  EXPECT_EQ(Shown(), other);
  EXPECT_EQ(Docked()->GetValue().size, 2004);

  // A material of the host's standard type has no network the editor could show, so the preview
  // must let go of the one before. The document owns it once it is inserted.
  BaseMaterial* standard = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(standard);
  SelectMaterial(standard);
  EXPECT_EQ(Shown(), nullptr);
}

TEST_F(EditorPreview, ANewSwatchOfTheEditedMaterialIsRedrawn) {
  ASSERT_NE(Docked(), nullptr);
  // Opening the editor may already have asked for redraws, so the count is compared with this
  // baseline and not with zero.
  const Int32 before = hosttest::UserAreaRedrawRequests(Docked()->GetArea());
  // The host's preview event names the material whose swatch changed.
  Deliver(EVMSG_MATERIALPREVIEW, reinterpret_cast<std::uintptr_t>(material));
  EXPECT_EQ(Shown(), material);
  EXPECT_EQ(hosttest::UserAreaRedrawRequests(Docked()->GetArea()), before + 1);
  // Another material's swatch leaves the preview alone.
  BaseMaterial* other = AddMaterial("Other");
  SelectMaterial(material);
  // A fresh baseline, because adding and selecting materials can redraw the preview too. The event
  // that follows must add nothing to it.
  const Int32 afterSelection = hosttest::UserAreaRedrawRequests(Docked()->GetArea());
  Deliver(EVMSG_MATERIALPREVIEW, reinterpret_cast<std::uintptr_t>(other));
  EXPECT_EQ(hosttest::UserAreaRedrawRequests(Docked()->GetArea()), afterSelection);
}

TEST_F(EditorPreview, AttachingToTheDocumentShowsItsActiveMaterialInThePreview) {
  BaseMaterial* other = AddMaterial("Other");
  SelectMaterial(other);
  ASSERT_EQ(Shown(), other);
  // The network the document's selection names, without a selection event.
  doc->SetActiveMaterial(material, SELECTION_NEW);
  // Called directly with the document: the editor has to read the active material from it, which
  // is now a different one from the material it is showing.
  editor->OnOwnerLost(doc);
  EXPECT_EQ(editor->GetNodeMaster(), master);
  EXPECT_EQ(Shown(), material);
}

TEST_F(EditorPreview, SettingsChosenInThePreviewGoBackIntoTheMaterial) {
  // The material needs stored settings before the write-back can happen, and the editor is opened
  // again so that the docked preview picks them up.
  StorePreviewSize(material, 2000);
  editor->OpenEditor(master, false);
  OstrelMatPreviewData chosen = Docked()->GetValue();
  // Differs from the stored 2000, so the check below passes only if the value really went back
  // into the material.
  chosen.size = 2003;
  Docked()->SetData(GeData(kOstrelMatPreviewDataType, chosen));
  // The dialog receives a gadget's id as its command when the user changes that gadget. SetData
  // stands for the change and this call for the notice of it.
  editor->Command(SHADER_EDITOR_PREVIEW_GUI, BaseContainer());
  ASSERT_NE(GetMatPreviewData(material), nullptr);
  EXPECT_EQ(GetMatPreviewData(material)->size, 2003);

  // A material without stored settings keeps none.
  BaseMaterial* bare = AddMaterial("Bare");
  // Removed by hand, so that the material has no entry whatever AddMaterial gave it. The command
  // must not create one.
  bare->GetDataInstance()->RemoveData(kOstrelMatPreviewEntry);
  SelectMaterial(bare);
  editor->Command(SHADER_EDITOR_PREVIEW_GUI, BaseContainer());
  EXPECT_EQ(GetMatPreviewData(bare), nullptr);
}

TEST_F(EditorPreview, DetachedWindowTakesThePreviewOverAndGivesItBackWhenClosed) {
  CommandData* command = Command(MAT_PREVIEW_DIALOG_ID);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(FindPlugin(MAT_PREVIEW_DIALOG_ID, PLUGINTYPE_COMMAND)->GetName().GetUtf8(), "Ostrel MatPreview Dialog");
  EXPECT_TRUE(command->Execute(doc, nullptr));
  OstrelMatPreviewDialog& window = editor->GetPreviewDialog();
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(hosttest::FindOpenDialog(MAT_PREVIEW_DIALOG_ID), &window);
  EXPECT_EQ(hosttest::DialogLastOpen(window).width, 90);
  EXPECT_EQ(hosttest::DialogLastOpen(window).height, 90);
  const auto gadget = hosttest::DialogGadget(window, MAT_PREVIEW_DIALOG_GADGET);
  ASSERT_TRUE(gadget);
  EXPECT_EQ(gadget->customGuiId, kOstrelMatPreviewCustomGui);
  EXPECT_TRUE(gadget->settings.GetBool(25));
  EXPECT_EQ(gadget->flags, BFH_LEFT | BFV_TOP);

  // The window is open by now, but its preview takes over only when the event is handled.
  hostapp::DeliverSpecialEvents();
  ASSERT_NE(window.GetPreviewGui(), nullptr);
  EXPECT_EQ(editor->GetPreviewGui(), window.GetPreviewGui());
  EXPECT_EQ(Shown(), material);

  // Nothing edited: the window shows nothing; a material again: its preview.
  BaseMaterial* standard = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(standard);
  SelectMaterial(standard);
  // The window stays open without a network and hides its gadget instead, so the next suitable
  // material can bring it back.
  EXPECT_TRUE(Hidden(window, MAT_PREVIEW_DIALOG_GADGET));
  SelectMaterial(material);
  EXPECT_FALSE(Hidden(window, MAT_PREVIEW_DIALOG_GADGET));

  ASSERT_TRUE(hosttest::ClickCloseBox(window));
  EXPECT_FALSE(window.IsOpen());
  // Before the window's event arrives the editor hands out nothing of the closed window.
  EXPECT_NE(editor->GetPreviewGui(), window.GetPreviewGui());
  hostapp::DeliverSpecialEvents();
  EXPECT_EQ(editor->GetPreviewGui(), Docked());
  EXPECT_EQ(Shown(), material);
}

TEST_F(EditorPreview, DetachingTwiceLeavesTheDockedPreviewAndNoWindow) {
  editor->Command(SHADER_EDITOR_MENU_DETACH_PREVIEW, BaseContainer());
  EXPECT_TRUE(editor->GetPreviewDialog().IsOpen());
  EXPECT_TRUE(Hidden(*editor, SHADER_EDITOR_PREVIEW_GUI));
  hostapp::DeliverSpecialEvents();
  // The same command works as a switch: the first call detached the preview and this one docks it
  // again. The events in between let the first change finish.
  editor->Command(SHADER_EDITOR_MENU_DETACH_PREVIEW, BaseContainer());
  hostapp::DeliverSpecialEvents();
  EXPECT_FALSE(editor->GetPreviewDialog().IsOpen());
  EXPECT_FALSE(Hidden(*editor, SHADER_EDITOR_PREVIEW_GUI));
  EXPECT_EQ(editor->GetPreviewGui(), Docked());
  EXPECT_EQ(Shown(), material);
}

TEST_F(EditorPreview, TheWindowReopensWithTheEditorOnlyWhenItWasOpenAtTheLastSave) {
  editor->Command(SHADER_EDITOR_MENU_DETACH_PREVIEW, BaseContainer());
  hostapp::DeliverSpecialEvents();
  editor->SaveSettings();
  // The editor pointer dangles from here until OpenEditor assigns it again, so the check that
  // follows goes through the host's list of open dialogs.
  OstrelShaderNetworkEditor::FreeInstance();
  EXPECT_EQ(hosttest::FindOpenDialog(MAT_PREVIEW_DIALOG_ID), nullptr);

  editor = OpenEditor();
  EXPECT_TRUE(editor->IsPreviewDetached());
  EXPECT_TRUE(editor->GetPreviewDialog().IsOpen());
  hosttest::ClickCloseBox(editor->GetPreviewDialog());
  hostapp::DeliverSpecialEvents();
  editor->SaveSettings();
  OstrelShaderNetworkEditor::FreeInstance();

  editor = OpenEditor();
  // Detached mode and the open window are remembered separately. After the second save the preview
  // still counts as detached, but no window comes up because it was closed at that time.
  EXPECT_TRUE(editor->IsPreviewDetached());
  EXPECT_FALSE(editor->GetPreviewDialog().IsOpen());
}

TEST_F(EditorPreview, ClosingTheEditorClosesTheDetachedWindow) {
  editor->Command(SHADER_EDITOR_MENU_DETACH_PREVIEW, BaseContainer());
  ASSERT_TRUE(editor->GetPreviewDialog().IsOpen());
  hosttest::ClickCloseBox(*editor);
  // Checked without delivering events: the window has to go together with the editor and not at
  // some later event.
  EXPECT_FALSE(editor->GetPreviewDialog().IsOpen());
  EXPECT_EQ(editor->GetPreviewGui(), nullptr);
}

}  // namespace
}  // namespace shader_editor_test
