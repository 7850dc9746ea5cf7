// The shader-network material itself: defaults, choosers, enabling, messages and copies.
#include <gtest/gtest.h>

#include "c4d_customdata.h"
#include "c4d_description.h"
#include "c4d_materialpreview.h"
#include "host_testing_uuid.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/shader/GvNodeIds.h"
#include "NetworkMaterialFixture.h"

namespace shader_network_material_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Adds two ways to question the material as the attribute manager would: building its description
// and asking whether a parameter is enabled. Building the description is more than a query, since
// it also links the node chosen for editing and gives nodes their ids, so several tests call Cycle
// just for that effect.
class ShaderNetworkMaterial : public NetworkMaterialTest {
protected:
  // Builds the whole description and returns the choices of one parameter, or null if the
  // parameter is missing. The result points into the description kept by the fixture, so it is
  // valid until the next call, which frees that description; callers fetch it again after each
  // change.
  const BaseContainer* Cycle(Int32 id) {
    description.reset(Description::Alloc());
    DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
    EXPECT_TRUE(material->GetNodeData()->GetDDescription(material, description.get(), flags));
    // The flags are passed by reference, and the material sets this one once its resource has
    // loaded.
    EXPECT_TRUE(flags & DESCFLAGS_DESC_LOADED);
    const BaseContainer* parameter = description->GetParameterI(DescID(id));
    return parameter ? parameter->GetContainerInstance(DESC_CYCLE) : nullptr;
  }
  // Passes no value of its own, so the answer comes from what the material and the preferences
  // currently store.
  bool Enabled(Int32 id) {
    return material->GetNodeData()->GetDEnabling(material, DescID(id), GeData(), DESCFLAGS_ENABLE_NONE, nullptr);
  }
  // A description must go back through the host's own Free, so the smart pointer needs this
  // instead of plain delete.
  struct DescriptionFree {
    void operator()(Description* d) const { Description::Free(d); }
  };
  std::unique_ptr<Description, DescriptionFree> description;
};

TEST_F(ShaderNetworkMaterial, IsRegisteredWithItsResourceAndLevel) {
  const BasePlugin* plugin = FindPlugin(kOstrelShaderNetworkMaterialId, PLUGINTYPE_MATERIAL);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(material->GetNodeData() != nullptr, true);
  // Other tests cast the node data to this class without a check, which holds only while the id is
  // registered with it.
  EXPECT_NE(dynamic_cast<OstrelShaderNetworkMaterial*>(material->GetNodeData()), nullptr);
}

TEST_F(ShaderNetworkMaterial, NewMaterialHasTheDefaults) {
  const BaseContainer* data = material->GetDataInstance();
  struct Row {
    Int32 id;
    Int32 value;
  };
  // The fallback -7 is no row's expected value, so a setting that was not stored fails here, even
  // where the expected default is 0.
  for (const Row& row : {Row{201, 1000}, Row{205, 1}, Row{208, 1}, Row{211, 0}, Row{212, 1}, Row{213, 0}, Row{214, 1},
                         Row{500, 0}})
    EXPECT_EQ(data->GetInt32(row.id, -7), row.value) << row.id;
  EXPECT_EQ(data->GetLink(202, doc), nullptr);
  EXPECT_TRUE(data->GetString(215).IsEmpty());
  const auto* unit = static_cast<const UnitScaleData*>(data->GetCustomDataType(216, CUSTOMDATATYPE_UNITSCALE));
  ASSERT_NE(unit, nullptr);
  Float scale = 0;
  DOCUMENT_UNIT unitKind = DOCUMENT_UNIT_UNDEFINED;
  unit->GetUnitScale(scale, unitKind);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(unitKind, DOCUMENT_UNIT_M);
  EXPECT_DOUBLE_EQ(static_cast<OstrelMaterialData*>(material->GetNodeData())->GetPreviewScale(material), 1.0);

  // The preview defaults are held twice, in the host's preview settings and in the plug-in's own
  // record. Both are checked for the same scene and type, so that they start out in agreement.
  const auto* host = static_cast<const MaterialPreviewData*>(data->GetCustomDataType(MATERIAL_PREVIEW_SETTINGS, CUSTOMDATATYPE_MATPREVIEW));
  ASSERT_NE(host, nullptr);
  String scene;
  Int32 type = 0;
  EXPECT_TRUE(host->GetUserScene(scene) && host->GetPreviewType(type));
  EXPECT_EQ(StringToStdString(scene), "Ostrel Sphere");
  EXPECT_EQ(type, 1050);
  const OstrelMatPreviewData* record = GetMatPreviewData(material);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->material, material);
  EXPECT_EQ(StringToStdString(record->sceneName), "Ostrel Sphere");
  EXPECT_EQ(record->previewType, 1050);
}

// The chooser's value is an index into the nodes, with 1000 as the entry for no choice. The link
// to the chosen node follows when the description is built: setting 1 and building again links the
// second node, "Base".
TEST_F(ShaderNetworkMaterial, EditChooserListsTheNodesAndLinksTheChosenOne) {
  const BaseContainer* cycle = Cycle(201);
  ASSERT_NE(cycle, nullptr);
  EXPECT_EQ(StringToStdString(cycle->GetString(1000)), "<select shader to edit>");
  EXPECT_EQ(material->GetDataInstance()->GetLink(202, doc), nullptr);

  Add("image", nullptr, "Wood");
  GvNode* second = Add("lambert", nullptr, "Base");
  material->GetDataInstance()->SetInt32(201, 1);
  cycle = Cycle(201);
  ASSERT_NE(cycle, nullptr);
  // Each node as the graph titles it: its name and its shader.
  EXPECT_EQ(StringToStdString(cycle->GetString(0)), "Wood (image)");
  EXPECT_EQ(StringToStdString(cycle->GetString(1)), "Base (lambert)");
  EXPECT_EQ(material->GetDataInstance()->GetLink(202, doc), second);

  // An index left from deleted nodes chooses nothing.
  material->GetDataInstance()->SetInt32(201, 5);
  Cycle(201);
  EXPECT_EQ(material->GetDataInstance()->GetLink(202, doc), nullptr);
}

// Runs through the cases in which a node's id is kept, read or drawn, with the random source
// replaced by a fixed queue so that every draw can be followed.
TEST_F(ShaderNetworkMaterial, NodeIdsAreNeverReservedOrSharedAndReadTheirUniqueIdText) {
  GvNode* fresh = Add("image", nullptr, "Fresh");
  GvNode* numbered = Add("lambert", nullptr, "Numbered");
  // A stored 1 together with a unique id text means the number is to be read from that text, here
  // 4242. The garbled node has the same 1 but text that is no number, so it has to draw.
  numbered->GetOpContainerInstance()->SetInt32(kGvNodeUniqueId, 1);
  numbered->AddUniqueID(kNodeUniqueIdApplication, "4242", 4);
  GvNode* garbled = Add("lambert", nullptr, "Garbled");
  garbled->GetOpContainerInstance()->SetInt32(kGvNodeUniqueId, 1);
  garbled->AddUniqueID(kNodeUniqueIdApplication, "x9", 2);
  GvNode* copy = Add("image", nullptr, "Copy");
  // The same number as the one read for the earlier node, as a duplicated node would carry it. The
  // first holder keeps it.
  copy->GetOpContainerInstance()->SetInt32(kGvNodeUniqueId, 4242);
  GvNode* reference = OstrelShaderNetwork::CreateGvShaderNode(master, kReferenceGvOperatorId, 0, 0, 0, nullptr);
  ASSERT_NE(reference, nullptr);

  // Hashes 0 and 1 are reserved and 77 is taken once drawn: the draws go on.
  host_testing::QueueUuidHashes({0, 1, 77, 77, 99, 1, 4242, 1234});
  const BaseContainer* cycle = Cycle(213);
  // Empties the queue, so no prepared hash is left for the second build or for later tests.
  host_testing::QueueUuidHashes({});
  ASSERT_NE(cycle, nullptr);
  EXPECT_EQ(GetGvNodeId(fresh), 77);
  EXPECT_EQ(GetGvNodeId(numbered), 4242);
  EXPECT_EQ(GetGvNodeId(garbled), 99) << "unparsable text counts as unassigned";
  EXPECT_EQ(GetGvNodeId(copy), 1234) << "a second node with a taken id gets its own";
  EXPECT_EQ(reference->GetOpContainerInstance()->GetInt32(kGvNodeUniqueId), 0) << "reference nodes have no ids";
  // This chooser is keyed by node id, unlike the edit chooser, which counts positions. Its choice
  // therefore survives a change in the node order.
  EXPECT_EQ(StringToStdString(cycle->GetString(77)), "Fresh (image)");
  EXPECT_EQ(StringToStdString(cycle->GetString(4242)), "Numbered (lambert)");
  EXPECT_EQ(StringToStdString(cycle->GetString(99)), "Garbled (lambert)");
  EXPECT_EQ(StringToStdString(cycle->GetString(1234)), "Copy (image)");

  // Assigned ids stay when the nodes are built again in another order.
  numbered->Remove();
  numbered->InsertUnder(master->GetRoot());
  Cycle(213);
  EXPECT_EQ(GetGvNodeId(fresh), 77);
  EXPECT_EQ(GetGvNodeId(numbered), 4242);
}

TEST_F(ShaderNetworkMaterial, ParametersAreEnabledByTheAlphaModeAndThePreviewPreferences) {
  // Points to the live preferences, so the loop below changes them for the whole process. The copy
  // made next is written back at the end.
  BaseContainer* prefs = GetOstrelPreferences();
  ASSERT_NE(prefs, nullptr);
  const BaseContainer saved = *prefs;
  struct Case {
    Int32 mode;
    Int32 id;
    bool enabled;
  };
  // Mode 1 enables 206 and 212, mode 2 enables 213 and 214, and mode 3 enables 209. Mode 0 leaves
  // 206 disabled, while 201 is enabled even there.
  const Case cases[] = {
      {1, 206, true}, {1, 212, true}, {1, 209, false}, {1, 213, false}, {3, 209, true}, {3, 206, false},
      {2, 213, true}, {2, 214, true}, {2, 212, false}, {0, 206, false}, {0, 201, true},
  };
  for (const Case& c : cases) {
    material->GetDataInstance()->SetInt32(211, c.mode);
    EXPECT_EQ(Enabled(c.id), c.enabled) << "mode " << c.mode << " id " << c.id;
  }
  // Both preferences are switched together, so this shows that the three parameters follow them,
  // but not which one follows which.
  for (bool on : {false, true}) {
    prefs->SetBool(1401, on);
    prefs->SetBool(1403, on);
    EXPECT_EQ(Enabled(205), on);
    EXPECT_EQ(Enabled(208), on);
    EXPECT_EQ(Enabled(500), on);
  }
  *prefs = saved;
}

TEST_F(ShaderNetworkMaterial, MessagesTellTheEditorMarkUsedMaterialsAndUpdateThePreview) {
  DescID previewId(MATERIAL_PREVIEW_SETTINGS);
  // Holds the address of the id and not a copy, so the id must outlive the messages. Further down
  // the same struct is pointed at another parameter.
  DescriptionPostSetValue change{&previewId, nullptr, DESCFLAGS_SET_NONE};
  material->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &change);
  const auto events = hosttest::PostedSpecialEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, 1033989);
  EXPECT_EQ(events[0].p1, 1019u);
  // The event carries the material's address as an integer, which lets the receiver tell which
  // material changed.
  EXPECT_EQ(events[0].p2, reinterpret_cast<UInt64>(material));

  // Counted from here because earlier steps may already have updated the material. The first
  // message must add one update, and the second, sent with the preview switched off, must add
  // none.
  const Int32 updates = material->GetUpdateCount();
  DescID renderPreview(205);
  change.descid = &renderPreview;
  material->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &change);
  EXPECT_EQ(material->GetUpdateCount(), updates + 1);
  material->GetDataInstance()->SetBool(205, false);
  material->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &change);
  EXPECT_EQ(material->GetUpdateCount(), updates + 1) << "switching the preview off renders nothing";

  BaseMaterial* alpha = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(alpha);
  material->GetDataInstance()->SetLink(209, alpha);
  material->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_TRUE(alpha->GetBit(4));
  BaseObject* object = BaseObject::Alloc(Onull);
  doc->InsertObject(object, nullptr, nullptr);
  // Puts an object into the same link that held the material, so the type of the linked thing is
  // all that differs from the marked case.
  material->GetDataInstance()->SetLink(209, object);
  material->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_FALSE(object->GetBit(4)) << "only materials are marked";
}

TEST_F(ShaderNetworkMaterial, TheEditButtonOpensTheEditorOnItsNetworkAndTheHostsRendererGetsNothing) {
  // Sends the command of another parameter first. An editor may already be open on some other
  // network, so the check allows one as long as it does not show this one.
  DescriptionCommand other{DescID(205)};
  material->Message(MSG_DESCRIPTION_COMMAND, &other);
  OstrelShaderNetworkEditor* editor = OstrelShaderNetworkEditor::GetExisting();
  EXPECT_TRUE(!editor || editor->GetNodeMaster() != master) << "only the edit button opens it";
  DescriptionCommand edit{DescID(200)};
  material->Message(MSG_DESCRIPTION_COMMAND, &edit);
  editor = OstrelShaderNetworkEditor::GetExisting();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetNodeMaster(), master);
  // The editor is a single shared instance, so it is closed here and not left open on a network
  // that goes away with the test.
  OstrelShaderNetworkEditor::FreeInstance();

  auto* data = static_cast<MaterialData*>(material->GetNodeData());
  EXPECT_EQ(data->GetRenderInfo(material), 0x04000000);
  EXPECT_EQ(material->InitRender(InitRenderStruct()), INITRENDERRESULT_OK);
  material->FreeRender();
}

// Fills the material with recognisable state, clones it twice over and checks that the network and
// swatch are copied while the preview source points back to the first material.
TEST_F(ShaderNetworkMaterial, CopiesKeepTheNetworkSwatchAndPreviewSource) {
  GvNode* node = Add("lambert");
  OstrelShaderNetwork::ConnectToGvRoot(node, 0, OSTREL_ROOT_PORT_SHADER);
  material->GetDataInstance()->SetInt32(201, 0);
  material->GetDataInstance()->SetLink(202, node);
  SwatchCache& swatch = static_cast<OstrelShaderNetworkMaterial*>(material->GetNodeData())->GetSwatchCache();
  swatch.bitmap = BaseBitmap::Alloc();
  ASSERT_EQ(swatch.bitmap->Init(4, 2, 24), IMAGERESULT_OK);
  // The last pixel of the 4 by 2 bitmap, so finding its colour in the copy shows that the pixels
  // were taken over right to the corner.
  swatch.bitmap->SetPixel(3, 1, 200, 10, 0);
  swatch.dirtyCount = 12;
  swatch.rendered = false;

  auto* copy = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(copy, nullptr);
  doc->InsertMaterial(copy);
  auto* copied = static_cast<OstrelShaderNetworkMaterial*>(copy->GetNodeData());
  GvNode* root = OstrelShaderNetwork::GetGvShaderRootNode(copied->GetNodeMaster());
  ASSERT_NE(root, nullptr);
  // The copy has a root node of its own, so editing one material's network does not change the
  // other's.
  EXPECT_NE(root, node);
  EXPECT_EQ(Name(root), "lambert");
  EXPECT_EQ(copied->GetPreviewSource(), material) << "a copy in the active document shows its source";
  SwatchCache& copiedSwatch = copied->GetSwatchCache();
  ASSERT_NE(copiedSwatch.bitmap, nullptr);
  // The clone must get a separate bitmap with the same content and not just the same pointer.
  EXPECT_NE(copiedSwatch.bitmap, swatch.bitmap);
  std::uint16_t r = 0, g = 0, b = 0;
  copiedSwatch.bitmap->GetPixel(3, 1, &r, &g, &b);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(g, 10);
  EXPECT_EQ(copiedSwatch.dirtyCount, 12);
  EXPECT_FALSE(copiedSwatch.rendered);

  // A copy of that copy made outside the active document shows the first material.
  BaseDocument* preview = BaseDocument::Alloc();
  auto* second = static_cast<BaseMaterial*>(copy->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(second, nullptr);
  preview->InsertMaterial(second);
  // Moving the copy out of doc before cloning it is the point of this step: the third material is
  // cloned from a copy outside the active document, so its source must lead past that copy to the
  // original.
  copy->Remove();
  preview->InsertMaterial(copy);
  auto* third = static_cast<BaseMaterial*>(copy->GetClone(COPYFLAGS_NONE, nullptr));
  preview->InsertMaterial(third);
  EXPECT_EQ(static_cast<OstrelMaterialData*>(third->GetNodeData())->GetPreviewSource(), material);
  // Frees the three clones together, because the first copy was moved into this document as well.
  BaseDocument::Free(preview);
}

}  // namespace

}  // namespace shader_network_material_test
