/*
 * Keeps one file reference of the scene: a cloned shader node, a link to the host element behind
 * it, and the name as written beside the path it resolves to. SetupFromObject stores node,
 * parameter and mode and then calls Resolve, which sets file, resolvedFile and missing. A new name
 * waits in pendingFile until ApplyPendingFile writes it into the node and resolves again.
 * Selecting the owner goes through the link; the owner text uses the node and the link.
 */
#include "plugin/textures/OstrelAsset.h"

#include "c4d_attributemanager.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/host/HostConversions.h"

namespace {

// The host's message that the material manager follows the active material.

}  // namespace

// Alloc can return null, which is why the uses of link below test it first.
OstrelAsset::OstrelAsset() : link(BaseLink::Alloc()) {}

OstrelAsset::~OstrelAsset() { BaseLink::Free(link); }

void OstrelAsset::SetNode(const OstrelShaderNode* shaderNode) {
  // The old target is dropped before the new node is known, so a null or graph node leaves an
  // empty link and not the previous element.
  if (link) link->SetLink(nullptr);
  node.reset(shaderNode ? shaderNode->Clone() : nullptr);
  if (!node || !link) return;
  // The kind test must come before the cast: just these two kinds are treated as
  // OstrelBaseShaderNode.
  if (node->GetKind() == OSTREL_NODE_KIND_OBJECT || node->GetKind() == OSTREL_NODE_KIND_GV)
    link->SetLink(static_cast<const OstrelBaseShaderNode*>(node.get())->GetObject());
}

void OstrelAsset::SetupFromObject(const Filename& name, BaseList2D* object, Int32 paramId, AssetScanState* state,
                                  Int32 mode) {
  // The wrapper lives on the stack; that is enough because SetNode clones it.
  const OstrelBaseShaderNode wrapped(object);
  SetNode(&wrapped);
  param = OstrelShaderParam(paramId);
  // Must be set before Resolve, which passes it to the path resolver.
  resolveMode = mode;
  Resolve(name, state);
}

void OstrelAsset::CopyTo(OstrelAsset& target) const {
  target.node.reset(node ? node->Clone() : nullptr);
  if (link && target.link) link->CopyTo(target.link, 0);
  target.file = file;
  target.resolvedFile = resolvedFile;
  target.param = param;
  target.missing = missing;
}

OstrelAsset* OstrelAsset::Clone() const {
  auto* copy = new OstrelAsset();
  CopyTo(*copy);
  return copy;
}

bool OstrelAsset::IsEqual(const OstrelAsset& other) const {
  if (!node) return !other.node;
  return other.node && node->IsEqual(*other.node) && param == other.param;
}

BaseDocument* OstrelAsset::GetResolveDocument() const {
  BaseDocument* document = node ? node->GetDocument() : nullptr;
  return document ? document : GetActiveDocument();
}

BaseList2D* OstrelAsset::GetLinkedElement() const { return link ? link->ForceGetLink() : nullptr; }

void OstrelAsset::Resolve(const Filename& given, AssetScanState*) {
  // file is kept even when resolving fails, so the owner's spelling is not lost.
  file = given;
  resolvedFile = Filename();
  const std::string path = StringToStdString(file.GetString());
  if (path.empty()) {
    missing = true;
    return;
  }
  const auto resolver = ActivePathResolver::Get(GetResolveDocument());
  resolvedFile = Filename(StdStringToString(resolver->ResolveForFrame(path, static_cast<PathKind>(resolveMode))));
  missing = !GeFExist(resolvedFile);
}

void OstrelAsset::WriteFileParameter(const Filename& name) {
  if (writeAsData)
    node->SetParameter(param, GeData(name));
  else
    node->SetFilename(param, name);
}

void OstrelAsset::ApplyPendingFileNow() {
  if (!node || !node->IsValid() || !param.IsValid()) return;
  WriteFileParameter(pendingFile);
  AssetScanState empty;
  // A fresh state carries no frame filter, no colour manager and no folder lists from an earlier
  // scan, so files added since then are seen.
  Resolve(pendingFile, &empty);
  // Cleared last, because Resolve receives pendingFile by reference.
  pendingFile = Filename();
}

void OstrelAsset::ApplyPendingFile() { ApplyPendingFileNow(); }

void OstrelAsset::SelectOwner(BaseDocument* document) {
  if (!document) return;
  BaseList2D* element = GetLinkedElement();
  if (!element) return;
  // A shader is replaced by the element that holds it; a shader without one stays and ends in the
  // attribute manager branch below.
  if (element->IsInstanceOf(Xbase))
    if (BaseList2D* main = element->GetMain()) element = main;
  if (element->IsInstanceOf(Mbase)) {
    document->SetActiveMaterial(static_cast<BaseMaterial*>(element), SELECTION_NEW);
    SpecialEventAdd(EVMSG_MATERIALSELECTION, 0, 0);
    EventAdd(1);
  } else if (element->IsInstanceOf(Obase)) {
    document->SetActiveObject(static_cast<BaseObject*>(element), SELECTION_NEW);
    EventAdd(1);
  } else {
    ActiveObjectManager_SetObject(ACTIVEOBJECTMODE_SHADER, element, ACTIVEOBJECTMANAGER_SETOBJECTS_OPEN, DescID());
    EventAdd(1);
  }
}

String OstrelAsset::GetStatusText() const { return String(missing ? "[~a]" : "[a]"); }

String OstrelAsset::GetOwnerText() const {
  if (!node) return String("---");
  if (BaseList2D* element = GetLinkedElement(); element && element->IsInstanceOf(Xbase))
    if (BaseList2D* main = element->GetMain()) return main->GetName();
  return node->GetName();
}
