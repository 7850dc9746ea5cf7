// The requests the shader-network material answers.
#include <gtest/gtest.h>

#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "NetworkMaterialFixture.h"

namespace network_requests_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using NetworkRequests = NetworkMaterialTest;

// The answer to 1028 is a small table: the node count at 2011 with node links from 10000 on, the
// connection count at 2012 with sub-containers from 20000 on, and the nodes feeding the surface
// and displacement ports at 2013 and 2014.
TEST_F(NetworkRequests, SummaryListsNodesConnectionsAndRootSources) {
  BaseContainer empty = Request(material, 1028);
  // The default of -1 tells an answered zero from an entry that was not set.
  EXPECT_EQ(empty.GetInt32(2011, -1), 0);
  EXPECT_EQ(empty.GetInt32(2012, -1), 0);
  EXPECT_EQ(empty.GetLink(2013, doc), nullptr);
  EXPECT_EQ(empty.GetLink(2014, doc), nullptr);

  GvNode* image = Add("image");
  GvNode* lambert = Add("lambert");
  GvNode* bump = Add("bump2d");
  OstrelShaderNetwork::ConnectGvNodes(image, 0, lambert, Id("lambert.Kd_color"));
  OstrelShaderNetwork::ConnectToGvRoot(lambert, 0, OSTREL_ROOT_PORT_SHADER);
  // This node feeds the root and nothing else. The connection count below is still 1, so links to
  // the root are reported through 2013 and 2014 and not counted at 2012.
  OstrelShaderNetwork::ConnectToGvRoot(bump, 0, OSTREL_ROOT_PORT_DISPLACEMENT);
  const BaseContainer summary = Request(material, 1028);
  ASSERT_EQ(summary.GetInt32(2011), 3);
  // The links are expected in the order the nodes were added: image, lambert, bump.
  EXPECT_EQ(summary.GetLink(10000, doc), image);
  EXPECT_EQ(summary.GetLink(10001, doc), lambert);
  EXPECT_EQ(summary.GetLink(10002, doc), bump);
  ASSERT_EQ(summary.GetInt32(2012), 1);
  // Inside a connection, 0 is the source node, 1 its output port, 2 the target node and 3 the id
  // of the target's input.
  const BaseContainer connection = summary.GetContainer(20000);
  EXPECT_EQ(connection.GetLink(0, doc), image);
  EXPECT_EQ(connection.GetInt32(1, -1), 0);
  EXPECT_EQ(connection.GetLink(2, doc), lambert);
  EXPECT_EQ(connection.GetInt32(3), Id("lambert.Kd_color"));
  EXPECT_EQ(summary.GetLink(2013, doc), lambert);
  EXPECT_EQ(summary.GetLink(2014, doc), bump);
  EXPECT_EQ(Request(material, 1014).GetLink(2011, doc), master);
}

// The steps build on each other: the two nodes made first are connected, disconnected, moved to
// the root and finally reduced to one, so the order matters.
TEST_F(NetworkRequests, EditsChangeTheNetwork) {
  BaseContainer byName;
  // Entry 2002 names the node type either as a string, as here, or as a numeric id, as in the next
  // request. Both must lead to the same type.
  byName.SetString(2002, String("image"));
  byName.SetInt32(2003, 40);
  byName.SetInt32(2004, 60);
  auto* named = static_cast<GvNode*>(Request(material, 1029, byName).GetLink(2011, doc));
  BaseContainer byId;
  byId.SetInt32(2002, 262700200);
  auto* numbered = static_cast<GvNode*>(Request(material, 1029, byId).GetLink(2011, doc));
  ASSERT_NE(named, nullptr);
  ASSERT_NE(numbered, nullptr);
  EXPECT_EQ(named->GetOperatorID(), numbered->GetOperatorID());
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(named), 262700200);
  EXPECT_EQ(OstrelShaderNetwork::GetGvNodeTypeId(numbered), 262700200);

  BaseContainer connect;
  connect.SetLink(2001, named);
  connect.SetInt32(2002, 0);
  connect.SetLink(2003, numbered);
  connect.SetInt32(2004, Id("image.multiply"));
  EXPECT_TRUE(Request(material, 1031, connect).GetBool(2011));
  EXPECT_EQ(Source(numbered, Id("image.multiply")), named);
  // Source, output and input port stay from the request that just succeeded, so the missing target
  // alone accounts for the refusal.
  connect.SetLink(2003, nullptr);
  EXPECT_FALSE(Request(material, 1031, connect).GetBool(2011)) << "an unresolved link connects nothing";

  // A connection is removed by its receiving end, the node and its input port; the request does
  // not name the source.
  BaseContainer removeInput;
  removeInput.SetLink(2001, numbered);
  removeInput.SetInt32(2002, Id("image.multiply"));
  EXPECT_TRUE(Request(material, 1032, removeInput).GetBool(2011));
  EXPECT_EQ(Source(numbered, Id("image.multiply")), nullptr);

  // Connecting to a root port replaces what fed it.
  BaseContainer toRoot;
  toRoot.SetLink(2001, named);
  toRoot.SetInt32(2002, 0);
  toRoot.SetInt32(2003, OSTREL_ROOT_PORT_SHADER);
  EXPECT_TRUE(Request(material, 1033, toRoot).GetBool(2011));
  toRoot.SetLink(2001, numbered);
  EXPECT_TRUE(Request(material, 1033, toRoot).GetBool(2011));
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), numbered);
  // Asking for the root node alone could not tell a replaced connection from a second one beside
  // it, so the graph is read again and its root connections are counted.
  OstrelGvShaderNetwork network;
  network.Read(master);
  EXPECT_EQ(network.rootConnections.size(), 1u);

  BaseContainer removeRoot;
  removeRoot.SetInt32(2001, OSTREL_ROOT_PORT_SHADER);
  EXPECT_TRUE(Request(material, 1034, removeRoot).GetBool(2011));
  EXPECT_EQ(OstrelShaderNetwork::GetGvShaderRootNode(master), nullptr);

  BaseContainer remove;
  remove.SetLink(2001, named);
  EXPECT_TRUE(Request(material, 1030, remove).GetBool(2011));
  // Two nodes were created and one removed. The other still counts although nothing connects it
  // any more.
  EXPECT_EQ(Request(material, 1028).GetInt32(2011), 1);
}

TEST_F(NetworkRequests, SwatchCacheDisplacementSourceArrangeAndPreviewSource) {
  auto* data = static_cast<OstrelShaderNetworkMaterial*>(material->GetNodeData());
  // Compares addresses: the request hands out the material's own cache record and not a copy.
  EXPECT_EQ(Request(material, 1018).GetVoid(2011), &data->GetSwatchCache());
  GvNode* bump = Add("bump2d");
  OstrelShaderNetwork::ConnectToGvRoot(bump, 0, OSTREL_ROOT_PORT_DISPLACEMENT);
  EXPECT_EQ(Request(material, 1049).GetLink(2011, doc), bump);
  // The answer is not looked at here; the effect is the flag 999300 left in the material's
  // container.
  Request(material, 1097);
  EXPECT_TRUE(material->GetDataInstance()->GetBool(999300));
  EXPECT_EQ(Request(material, 1026).GetVoid(2011), nullptr);
  const BaseContainer unknown = Request(material, 1099);
  EXPECT_EQ(unknown.GetDataPointer(2011), nullptr) << "other codes get no answer";
}

// Reference builds the graph of materials that depend on one another, and Changed fills in the
// arguments of request 1013. A change travels against the reference: when `to` changes, `from` is
// told.
class NetworkChanged : public NetworkMaterialTest {
protected:
  // `from` gets a reference node pointing at `to`, listed in `to`'s reference list.
  void Reference(BaseMaterial* from, BaseMaterial* to) {
    GvNode* ref = OstrelShaderNetwork::CreateGvShaderNode(OstrelShaderNetwork::GetNodeMaster(from),
                                                          kReferenceGvOperatorId, 0, 0, 0, nullptr);
    ASSERT_NE(ref, nullptr);
    ref->GetOpContainerInstance()->SetLink(REFERENCE_NODE_MATERIAL, to);
    BaseContainer* list = to->GetDataInstance();
    // The count doubles as the next free slot. With a count of 0 the link goes to
    // REFERENCE_LIST_FIRST and the count becomes 1; leaving out either write would lose the entry
    // or let the next one overwrite it.
    const Int32 count = list->GetInt32(REFERENCE_LIST_COUNT);
    list->SetLink(REFERENCE_LIST_FIRST + count, ref);
    list->SetInt32(REFERENCE_LIST_COUNT, count + 1);
  }
  // A test that also names the changed node adds it at 2003 itself.
  static BaseContainer Changed(Int32 flags, bool propagate) {
    BaseContainer arguments;
    arguments.SetInt32(2001, flags);
    arguments.SetBool(2002, propagate);
    return arguments;
  }
};

TEST_F(NetworkChanged, WithoutPropagationOnlyTheMaterialIsMarked) {
  BaseMaterial* user = AddMaterial("User");
  Reference(user, material);
  // The starting values are taken after Reference, which writes into this material's container, so
  // that the comparison shows what the request did.
  const UInt32 dirty = material->GetDirty(DIRTYFLAGS_DATA);
  const Int32 updates = material->GetUpdateCount();
  const UInt32 userDirty = user->GetDirty(DIRTYFLAGS_DATA);
  Request(material, 1013, Changed(DIRTYFLAGS_DATA, false));
  EXPECT_GT(material->GetDirty(DIRTYFLAGS_DATA), dirty);
  EXPECT_EQ(material->GetUpdateCount(), updates);
  EXPECT_EQ(user->GetDirty(DIRTYFLAGS_DATA), userDirty);
}

TEST_F(NetworkChanged, PropagatesAlongReferencesAndStopsAtACycleWithOneErrorLine) {
  BaseMaterial* b = AddMaterial("B");
  BaseMaterial* c = AddMaterial("C");
  Reference(b, material);
  Reference(c, b);
  // C does not reference the changed material. Its dirty count can rise here only if B passes the
  // message on.
  const UInt32 cDirty = c->GetDirty(DIRTYFLAGS_DATA);
  const Int32 updates = material->GetUpdateCount();
  Request(material, 1013, Changed(DIRTYFLAGS_DATA, true));
  EXPECT_GT(material->GetUpdateCount(), updates);
  EXPECT_GT(c->GetDirty(DIRTYFLAGS_DATA), cDirty) << "A tells B, B tells C";

  // A references B references A; and a material referencing itself.
  Reference(material, b);
  // Drops the lines of the earlier request, so the count below belongs to the one around the
  // cycle.
  hosttest::ClearConsole();
  Request(material, 1013, Changed(DIRTYFLAGS_DATA, true));
  EXPECT_EQ(ErrorLinesWith("is not passed on again"), 1);
  BaseMaterial* self = AddMaterial("Self");
  // The shortest cycle: the material stands in its own reference list. The error line is found by
  // the material's name.
  Reference(self, self);
  hosttest::ClearConsole();
  Request(self, 1013, Changed(DIRTYFLAGS_DATA, true));
  EXPECT_EQ(ErrorLinesWith("Self"), 1);
}

// A changed node that feeds the displacement refreshes the displacement's source node,
// whether the request names it by pointer (the graph nodes) or by link (the scene hook).
TEST_F(NetworkChanged, ANodeFeedingTheDisplacementRefreshesItsSourceNamedEitherWay) {
  GvNode* image = Add("image");
  GvNode* bump = Add("bump2d");
  // The image reaches the displacement only through the bump node. The test therefore watches the
  // bump node's description, not that of the node named in the request.
  OstrelShaderNetwork::ConnectGvNodes(image, 0, bump, Id("bump2d.bump_map"));
  OstrelShaderNetwork::ConnectToGvRoot(bump, 0, OSTREL_ROOT_PORT_DISPLACEMENT);
  for (const bool asLink : {false, true}) {
    // Fresh arguments in both passes, so the link pass does not still carry the pointer of the
    // first.
    BaseContainer arguments = Changed(DIRTYFLAGS_DATA, false);
    if (asLink) arguments.SetLink(2003, image);
    else arguments.SetVoid(2003, image);
    // Read again in each pass; otherwise the rise from the pointer pass would satisfy the link
    // pass too.
    const UInt32 before = bump->GetDirty(DIRTYFLAGS_DESCRIPTION);
    Request(material, 1013, arguments);
    EXPECT_GT(bump->GetDirty(DIRTYFLAGS_DESCRIPTION), before) << (asLink ? "link" : "pointer");
  }
}

TEST_F(NetworkChanged, StructureChangeWithoutAnImposedSceneKeepsThePreviewScene) {
  GvNode* lambert = Add("lambert");
  OstrelShaderNetwork::ConnectToGvRoot(lambert, 0, OSTREL_ROOT_PORT_SHADER);
  OstrelShaderNetwork::SetMaterialPreviewScene(material, String("Studio"));
  // Entry 215 is empty at this point, so there is no remembered scene to bring back and "Studio"
  // stays.
  Request(material, 1013, Changed(8, false));
  EXPECT_EQ(StringToStdString(GetMatPreviewData(material)->sceneName), "Studio");
  EXPECT_TRUE(material->GetDataInstance()->GetString(215).IsEmpty());

  // The user's scene remembered while a shader imposed another comes back.
  material->GetDataInstance()->SetString(215, String("Mine"));
  Request(material, 1013, Changed(8, false));
  EXPECT_EQ(StringToStdString(GetMatPreviewData(material)->sceneName), "Mine");
  // The remembered name is used up by the restore, so a later structure change does not bring it
  // back a second time.
  EXPECT_TRUE(material->GetDataInstance()->GetString(215).IsEmpty());
}

}  // namespace

}  // namespace network_requests_test
