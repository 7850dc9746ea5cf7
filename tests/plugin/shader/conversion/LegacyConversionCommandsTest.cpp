// The legacy-to-node material commands on a document: in place with the texture tags, as
// copies, with the legacy materials that the converted ones reference, and what stays when
// a material cannot be converted.
#include "ConversionFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "plugin/commands/LegacyMaterialConversionCommands.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/shader/graph/NodeGraphUtils.h"

namespace legacy_conversion_commands_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Runs the legacy-to-node commands on a small document: a legacy material whose surface shader
// feeds the root, and a cube whose texture tag links to it. The tests add further materials or
// references, set the selection, execute a command, then compare the material list, the tag's
// link, the undo entries or the console lines.
class LegacyConversionCommands : public ConversionTest {
protected:
  void SetUp() override {
    ConversionTest::SetUp();
    OstrelShaderNetwork::ConnectToGvRoot(Node("standard_surface", "Surface"), 0, OSTREL_ROOT_PORT_SHADER);
    cube = BaseObject::Alloc(Ocube);
    doc->InsertObject(cube, nullptr, nullptr);
    tag = TextureTag::Alloc();
    tag->SetMaterial(material);
    // The cube takes over the tag and the document the cube, so the two members only borrow them
    // and nothing here frees them.
    cube->InsertTag(tag);
  }
  BaseMaterial* Legacy(const char* name) {
    BaseMaterial* made = shader_doubles::AllocNetworkMaterial(name);
    // Appending at the end keeps creation order, so the expected lists can be written in the order
    // of the Legacy calls.
    doc->InsertMaterial(made, last());
    return made;
  }
  // Null for an empty material list.
  BaseMaterial* last() const {
    BaseMaterial* m = doc->GetFirstMaterial();
    while (m && m->GetNext()) m = m->GetNext();
    return m;
  }
  // Names in list order; node materials marked "+".
  std::vector<std::string> Materials() const {
    std::vector<std::string> names;
    for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext())
      names.push_back(m->GetName().GetUtf8() + (IsOstrelNodeMaterial(m) ? "+" : ""));
    return names;
  }
  // Name and kind must both match, because a converted material bears the name of its legacy
  // original: "Net" and "Net+" can stand side by side. Null when none matches.
  BaseMaterial* Find(const char* name, bool nodeMaterial) const {
    for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext())
      if (m->GetName().GetUtf8() == name && IsOstrelNodeMaterial(m) == nodeMaterial) return m;
    return nullptr;
  }
  static GvNode* Reference(BaseMaterial* in, BaseMaterial* target) {
    GvNode* node = OstrelShaderNetwork::CreateGvNode(OstrelShaderNetwork::GetNodeMaster(in), kReferenceGvOperatorId, 0, 0, 0, nullptr);
    // The link goes under id 200, the same id that ReferenceLink reads back from the converted
    // node.
    node->GetOpContainerInstance()->SetLink(200, target);
    return node;
  }
  // The link of the converted material's reference node.
  static BaseList2D* ReferenceLink(BaseMaterial* converted) {
    std::vector<OstrelShaderNode*> listed;
    OstrelShaderNetwork::GetShaders(converted, listed);
    BaseList2D* link = nullptr;
    for (OstrelShaderNode* node : listed) {
      // The link is read before the wrapper goes, since the caller has to delete each listed node.
      // With several reference nodes the last one would win; with none the result stays null.
      if (node->GetTypeId() == EntryIds::kReference) link = node->GetLink(OstrelShaderParam(200, "ref"));
      delete node;
    }
    return link;
  }

  BaseObject* cube = nullptr;
  TextureTag* tag = nullptr;
};

TEST_F(LegacyConversionCommands, InPlaceTheNodeMaterialTakesTheOldOnesPlaceAndTags) {
  Legacy("Other");
  // Counted after Legacy, so that only steps added by the command make the difference.
  const size_t steps = doc->GetUndoSteps().size();
  OstrelMaterialConvertAllLegacyToNodeCommand command;
  EXPECT_TRUE(command.Execute(doc, nullptr));
  EXPECT_EQ(Materials(), (std::vector<std::string>{"Net+", "Other+"}));
  EXPECT_EQ(tag->GetMaterial(), Find("Net", true));
  // Both materials convert within a single undo step.
  ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
  std::vector<UNDOTYPE> kinds;
  for (const UndoEntry& entry : doc->GetUndoSteps().back().entries)
    if (entry.type != UNDOTYPE_CHANGE) kinds.push_back(entry.type);
  // Two materials, Net and Other, give two insertions and two deletions; change entries were
  // filtered out above, so their number is free.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), UNDOTYPE_NEWOBJ), 2);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), UNDOTYPE_DELETEOBJ), 2);
}

TEST_F(LegacyConversionCommands, CopiesLeaveTheLegacyMaterialAndItsTags) {
  Legacy("Unselected");
  doc->SetActiveMaterial(material, SELECTION_NEW);
  OstrelMaterialCopySelectedLegacyToNodeCommand command;
  EXPECT_TRUE(command.Execute(doc, nullptr));
  // The copy comes directly after its original, and the unselected material gets none.
  EXPECT_EQ(Materials(), (std::vector<std::string>{"Net", "Net+", "Unselected"}));
  EXPECT_EQ(tag->GetMaterial(), material);
}

TEST_F(LegacyConversionCommands, ReferencedLegacyMaterialsConvertAlongAndAreRelinked) {
  BaseMaterial* b = Legacy("B");
  BaseMaterial* c = Legacy("C");
  BaseMaterial* plain = BaseMaterial::Alloc(Mmaterial);
  plain->SetName(String("Plain"));
  doc->InsertMaterial(plain, last());
  Reference(material, b);  // Net -> B -> C: the chain converts whole
  Reference(b, c);
  Reference(c, plain);  // not a legacy material: keeps its link
  // Only Net is selected; B and C can be reached only through the reference links.
  doc->SetActiveMaterial(material, SELECTION_NEW);
  OstrelMaterialConvertSelectedLegacyToNodeCommand command;
  EXPECT_TRUE(command.Execute(doc, nullptr));
  EXPECT_EQ(Materials(), (std::vector<std::string>{"Net+", "B+", "C+", "Plain"}));
  EXPECT_EQ(ReferenceLink(Find("Net", true)), Find("B", true));
  EXPECT_EQ(ReferenceLink(Find("B", true)), Find("C", true));
  EXPECT_EQ(ReferenceLink(Find("C", true)), plain);
}

TEST_F(LegacyConversionCommands, NothingSelectedChangesNothing) {
  doc->SetActiveMaterial(nullptr, SELECTION_NEW);
  OstrelMaterialConvertSelectedLegacyToNodeCommand command;
  // Execute reports success even with an empty selection, and Net stays legacy.
  EXPECT_TRUE(command.Execute(doc, nullptr));
  EXPECT_EQ(Materials(), std::vector<std::string>{"Net"});
}

TEST_F(LegacyConversionCommands, AMaterialThatCannotBeConvertedStays) {
  host_testing::RefuseNodeSpaces();
  OstrelMaterialConvertAllLegacyToNodeCommand command;
  EXPECT_TRUE(command.Execute(doc, nullptr));
  // The refusal outlasts the command, so it is lifted at once for whatever runs next.
  host_testing::RefuseNodeSpaces(false);
  EXPECT_EQ(Materials(), std::vector<std::string>{"Net"});
  EXPECT_EQ(tag->GetMaterial(), material);
  bool reported = false;
  // Searched as a part of the line, because console lines carry a prefix before the converter's
  // name.
  for (const std::string& line : hosttest::ConsoleLines())
    reported |= line.find("OstrelMaterialConverter | Material Net could not be converted and stays as it was") != std::string::npos;
  EXPECT_TRUE(reported);
}

// What was left out is named by the converter, line by line; the command adds no line of its own.
TEST_F(LegacyConversionCommands, AnInPlaceRunThatLeftSomethingOutSaysSo) {
  // The fixture's metadata keeps curvature out of the node editor, so no node can replace Stray,
  // and its connection to Surface is lost with it.
  Connect(Node("curvature", "Stray"), Named("Surface"), ParamIdHash("standard_surface.base_color"));
  OstrelMaterialConvertAllLegacyToNodeCommand command;
  EXPECT_TRUE(command.Execute(doc, nullptr));
  std::vector<std::string> warnings;
  for (const std::string& line : hosttest::ConsoleLines())
    if (line.find("WARNING") != std::string::npos) warnings.push_back(line);
  // Comparing the whole list also fixes the order, shader before connection, and fails on any
  // further warning.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "[tamrik] WARNING | OstrelMaterialConverter | Failed to covert shader 'Stray' to GraphNode in material 'Net'",
                          "[tamrik] WARNING | OstrelMaterialConverter | Skip connection 'Stray' --> 'Surface'"}));
}

}  // namespace

}  // namespace legacy_conversion_commands_test
