/*
 * Gives modules classes for inspecting and editing materials, each operation forwarded to a slot
 * of the plug-in's material table. The static tests and the conversion take a material, while the
 * legacy and node classes pass their stored `_material`. Overloads that take separate ends or port
 * names build a connection or an id and go through the one overload that calls the slot. The node
 * class also holds a pending host transaction: BeginTransaction stores it, EndTransaction commits
 * it, and the destructor drops one still open. When a slot is missing, queries return empty
 * results and edits do nothing.
 */
#include "api/tamrik_material_lib.h"

#include "api/tamrik_lib_tables.h"
#include "maxon/graph.h"

namespace tamrik_lib {

namespace {

// The slot of the table, or null when the library is missing or older than the slot; every
// lookup asks the host afresh.
#define TAMRIK_MATERIAL_SLOT(slot)                                                                                   \
  ([]() {                                                                                                             \
    C4DLibrary* cache = nullptr;                                                                                      \
    auto* table = AsTable<MaterialLibraryTable>(                                                                           \
        CheckLib(kMaterialLibraryId, TAMRIK_LIB_SLOT(MaterialLibraryTable, slot), &cache));               \
    return table ? table->slot : nullptr;                                                                             \
  }())

// The null test lets the transaction messages be printed even when the wrapper has no material.
std::string MaterialName(BaseMaterial* material) { return material ? material->GetName().GetUtf8() : std::string(); }

}  // namespace

// ---- OstrelMaterial ----

bool OstrelMaterial::IsOstrelMaterial(BaseMaterial* material) {
  // Without the plug-in all three kind tests answer false, so a material then counts as neither
  // legacy nor node based.
  auto slot = TAMRIK_MATERIAL_SLOT(IsOstrelMaterial);
  return slot ? slot(material) : false;
}

bool OstrelMaterial::IsLegacyMaterial(BaseMaterial* material) {
  auto slot = TAMRIK_MATERIAL_SLOT(IsLegacyMaterial);
  return slot ? slot(material) : false;
}

bool OstrelMaterial::IsNodeMaterial(BaseMaterial* material) {
  auto slot = TAMRIK_MATERIAL_SLOT(IsNodeMaterial);
  return slot ? slot(material) : false;
}

// Null is also the answer without the plug-in, so the result must be tested before use.
BaseMaterial* OstrelMaterial::ConvertToNodeMaterial(BaseMaterial* material) {
  auto slot = TAMRIK_MATERIAL_SLOT(ConvertToNodeMaterial);
  return slot ? slot(material) : nullptr;
}

// ---- OstrelLegacyMaterial ----

OstrelLegacyMaterial::OstrelLegacyMaterial(const maxon::String& name) {
  // The plug-in builds the object anew around its new material.
  if (auto slot = TAMRIK_MATERIAL_SLOT(InitLegacyMaterial)) slot(this, &name);
}

// The slot fills the local array through its address. An empty result can therefore also mean that
// the library is missing.
maxon::BaseArray<GvNode*> OstrelLegacyMaterial::GetShaders() const {
  maxon::BaseArray<GvNode*> shaders;
  if (auto slot = TAMRIK_MATERIAL_SLOT(GetLegacyShaders)) slot(&shaders, _material);
  return shaders;
}

maxon::BaseArray<LegacyConnection> OstrelLegacyMaterial::GetConnections() const {
  maxon::BaseArray<LegacyConnection> connections;
  if (auto slot = TAMRIK_MATERIAL_SLOT(GetLegacyConnections)) slot(&connections, _material);
  return connections;
}

GvNode* OstrelLegacyMaterial::GetRootShader(Int32 index) const {
  auto slot = TAMRIK_MATERIAL_SLOT(GetLegacyRootShader);
  return slot ? slot(_material, index) : nullptr;
}

GvNode* OstrelLegacyMaterial::CreateShader(Int32 typeId, const maxon::String& name) {
  auto slot = TAMRIK_MATERIAL_SLOT(CreateLegacyShader);
  return slot ? slot(_material, typeId, &name) : nullptr;
}

// Two libraries are involved: HashString asks the base library for the type id, then the other
// overload asks the material library for the shader.
GvNode* OstrelLegacyMaterial::CreateShader(const char* typeName, const maxon::String& name) {
  // A null name is replaced by an empty string, so the string is never built from null. HashString
  // gives 0 when the plug-in is missing, and that 0 is passed on as the type id.
  return CreateShader(HashString(maxon::String(typeName ? typeName : "")), name);
}

void OstrelLegacyMaterial::RemoveShader(GvNode* node) {
  if (auto slot = TAMRIK_MATERIAL_SLOT(RemoveLegacyShader)) slot(_material, node);
}

void OstrelLegacyMaterial::Connect(const LegacyConnection& connection) {
  if (auto slot = TAMRIK_MATERIAL_SLOT(ConnectLegacy)) slot(_material, &connection);
}

// The temporary connection lives until the inner call returns, so the address given to the slot
// stays valid for the whole call.
void OstrelLegacyMaterial::Connect(GvNode* source, Int32 sourcePort, GvNode* target, Int32 targetPort) {
  Connect(LegacyConnection(source, sourcePort, target, targetPort));
}

void OstrelLegacyMaterial::Disconnect(const LegacyConnection& connection) {
  if (auto slot = TAMRIK_MATERIAL_SLOT(DisconnectLegacy)) slot(_material, &connection);
}

// Only the target end is known here; the null source and port 0 just fill the record.
void OstrelLegacyMaterial::Disconnect(GvNode* target, Int32 targetPort) {
  Disconnect(LegacyConnection(nullptr, 0, target, targetPort));
}

void OstrelLegacyMaterial::ConnectRoot(GvNode* node, Int32 outputPort, Int32 index) {
  if (auto slot = TAMRIK_MATERIAL_SLOT(ConnectLegacyRoot)) slot(_material, node, outputPort, index);
}

void OstrelLegacyMaterial::DisconnectRoot(Int32 index) {
  if (auto slot = TAMRIK_MATERIAL_SLOT(DisconnectLegacyRoot)) slot(_material, index);
}

void OstrelLegacyMaterial::Update() {
  if (auto slot = TAMRIK_MATERIAL_SLOT(UpdateLegacyMaterial)) slot(_material);
}

// ---- OstrelNodeMaterial ----

OstrelNodeMaterial::OstrelNodeMaterial(const maxon::String& name) {
  // As in the legacy class, `this` goes out as raw storage. The returned pointer is not kept,
  // since the object is built at this very address.
  if (auto slot = TAMRIK_MATERIAL_SLOT(InitNodeMaterial)) slot(this, &name);
}

// A wrapper that goes away between BeginTransaction and EndTransaction thus rolls its edits back.
OstrelNodeMaterial::~OstrelNodeMaterial() { ReleaseTransaction(); }

void OstrelNodeMaterial::ReleaseTransaction() {
  // The host transaction lives in host memory; dropping one still open rolls it back.
  auto* pending = static_cast<maxon::GraphTransaction*>(_transaction.words[0]);
  // The object came from the host's allocator, so it has to go through DeleteObj and not plain
  // delete. With nothing pending the pointer is null and the call does nothing.
  DeleteObj(pending);
  // Clearing the words keeps a later release, at the latest the one in the destructor, from
  // deleting the same object twice.
  _transaction = GraphTransaction();
}

maxon::BaseArray<NodesGraphNode> OstrelNodeMaterial::GetShaders() const {
  maxon::BaseArray<NodesGraphNode> shaders;
  if (auto slot = TAMRIK_MATERIAL_SLOT(GetNodeShaders)) slot(&shaders, _material);
  return shaders;
}

maxon::BaseArray<NodeConnection> OstrelNodeMaterial::GetConnections() const {
  maxon::BaseArray<NodeConnection> connections;
  if (auto slot = TAMRIK_MATERIAL_SLOT(GetNodeConnections)) slot(&connections, _material);
  return connections;
}

// The empty node stands for a missing slot, where the legacy class returns null.
NodesGraphNode OstrelNodeMaterial::GetRootShader(Int32 index) const {
  auto slot = TAMRIK_MATERIAL_SLOT(GetNodeRootShader);
  return slot ? slot(_material, index) : NodesGraphNode();
}

// The type name goes to the slot as text, without the HashString step of the legacy class.
NodesGraphNode OstrelNodeMaterial::CreateShader(const char* typeName, const maxon::String& name) {
  auto slot = TAMRIK_MATERIAL_SLOT(CreateNodeShader);
  return slot ? slot(_material, typeName, &name) : NodesGraphNode();
}

void OstrelNodeMaterial::RemoveShader(const NodesGraphNode& node) {
  if (auto slot = TAMRIK_MATERIAL_SLOT(RemoveNodeShader)) slot(_material, &node);
}

void OstrelNodeMaterial::Connect(const NodeConnection& connection) {
  if (auto slot = TAMRIK_MATERIAL_SLOT(ConnectNode)) slot(_material, &connection);
}

void OstrelNodeMaterial::Connect(const NodesGraphNode& source, const maxon::Id& sourcePort,
                                 const NodesGraphNode& target, const maxon::Id& targetPort) {
  Connect(NodeConnection(source, sourcePort, target, targetPort));
}

void OstrelNodeMaterial::Connect(const NodesGraphNode& source, const char* sourcePort, const NodesGraphNode& target,
                                 const char* targetPort) {
  // This differs from the overload above only in the port type: the NodeConnection constructor
  // receives the port names as text.
  Connect(NodeConnection(source, sourcePort, target, targetPort));
}

void OstrelNodeMaterial::Disconnect(const NodeConnection& connection) {
  if (auto slot = TAMRIK_MATERIAL_SLOT(DisconnectNode)) slot(_material, &connection);
}

void OstrelNodeMaterial::Disconnect(const NodesGraphNode& target, const maxon::Id& targetPort) {
  // The source end is left empty, as the target port alone is given.
  Disconnect(NodeConnection(NodesGraphNode(), maxon::Id(), target, targetPort));
}

void OstrelNodeMaterial::Disconnect(const NodesGraphNode& target, const char* targetPort) {
  // Converts the port name to an id and joins the overload above, so that the record is built in
  // one place.
  Disconnect(target, maxon::Id(targetPort));
}

void OstrelNodeMaterial::ConnectRoot(const NodesGraphNode& node, const maxon::Id& outputPort, Int32 index) {
  if (auto slot = TAMRIK_MATERIAL_SLOT(ConnectNodeRoot)) slot(_material, &node, &outputPort, index);
}

void OstrelNodeMaterial::ConnectRoot(const NodesGraphNode& node, const char* outputPort, Int32 index) {
  ConnectRoot(node, maxon::Id(outputPort), index);
}

void OstrelNodeMaterial::DisconnectRoot(Int32 index) {
  if (auto slot = TAMRIK_MATERIAL_SLOT(DisconnectNodeRoot)) slot(_material, index);
}

void OstrelNodeMaterial::BeginTransaction() {
  // Transactions nest: the pending one ends first, since rolling it back after the new one
  // began would take the new one with it.
  ReleaseTransaction();
  // If the slot is missing, the transaction stays empty and a later EndTransaction reports that
  // none was started.
  auto slot = TAMRIK_MATERIAL_SLOT(BeginNodeTransaction);
  _transaction = slot ? slot(_material) : GraphTransaction();
}

void OstrelNodeMaterial::EndTransaction() {
  // The first word is the same untyped pointer that ReleaseTransaction deletes; the cast must name
  // the same type in both places.
  auto* pending = static_cast<maxon::GraphTransaction*>(_transaction.words[0]);
  // Reached when EndTransaction is called twice or without a successful BeginTransaction. Nothing
  // has to be released, so it only reports and returns.
  if (!pending) {
    ApplicationOutput("[ERROR] No tansaction started to modify material @", MaterialName(_material));
    return;
  }
  // A refused commit is reported but does not return early: both outcomes go on to the release,
  // which leaves the wrapper ready for another BeginTransaction.
  if (!pending->Commit())
    ApplicationOutput("[ERROR] Failed to end transaction to modify material @", MaterialName(_material));
  // The host closes a transaction on commit, kept or refused: nothing is left pending.
  ReleaseTransaction();
}

}  // namespace tamrik_lib
