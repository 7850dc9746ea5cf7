/*
 * Passes one LegacyConversionContext through collecting, following references, converting,
 * inserting and relinking, each step reading what the earlier ones left in it. Conversion only
 * records pairs of old and new material; Execute then puts the new ones into the document inside
 * the undo step. Relinking has to come after that insertion, and the removal of the originals
 * after the relinking, because links resolve only among materials of one document. A material
 * without a conversion keeps its place, and references to it keep their link.
 */
#include "plugin/commands/LegacyMaterialConversionCommands.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <set>

#include "c4d_graphview.h"
#include "plugin/commands/C4DMaterialConvertCommand.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/conversion/OstrelMaterialConverter.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialReplacement.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// The same id addresses the link in the legacy node's container and, through OstrelShaderParam, in
// the converted node.
constexpr Int32 kReferenceLink = 200;

// Null gives false, so a link that resolves to nothing can be passed in unchecked.
bool IsLegacyMaterial(const BaseList2D* element) {
  return element && element->GetType() == kOstrelShaderNetworkMaterialId;
}

std::string NameOf(const BaseList2D* element) { return element ? element->GetName().GetUtf8() : std::string(); }

void CollectLegacyMaterials(LegacyConversionContext& context, bool selectedOnly) {
  BaseDocument* doc = context.document;
  if (selectedOnly) {
    AtomArray* selection = AtomArray::Alloc();
    // Leaves the list empty, so Execute goes on with nothing to convert.
    if (!selection) return;
    doc->GetActiveMaterials(*selection);
    for (Int32 index = 0; index < selection->GetCount(); ++index) {
      auto* material = static_cast<BaseMaterial*>(selection->GetIndex(index));
      if (IsLegacyMaterial(material)) context.materials.push_back(material);
    }
    AtomArray::Free(selection);
    return;
  }
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    if (IsLegacyMaterial(material)) context.materials.push_back(material);
}

// Null means either that the material was not collected or that its conversion failed;
// RelinkReferenceNodes skips both cases alike.
BaseMaterial* ConversionOf(const LegacyConversionContext& context, const BaseList2D* material) {
  for (const auto& [old, made] : context.converted)
    if (old == material) return made;
  return nullptr;
}

}  // namespace

// Example: A is selected, A references B and B references A. A is taken first, which adds B to
// materials and pending; B then finds A already visited and adds nothing. The result is materials
// A, B and referencing A, B.
void OstrelMaterialConvertLegacyToNodeCommand::CollectReferencedMaterials(LegacyConversionContext& context) {
  // A worklist over a visited set: chains of references convert whole, cycles end.
  std::set<BaseMaterial*> visited(context.materials.begin(), context.materials.end());
  // A separate queue, because context.materials grows inside the loop and would invalidate
  // iterators over it.
  std::deque<BaseMaterial*> pending(context.materials.begin(), context.materials.end());
  while (!pending.empty()) {
    BaseMaterial* material = pending.front();
    pending.pop_front();
    std::vector<GvNode*> nodes;
    OstrelShaderNetwork::GetGvNodes(material, nodes);
    bool references = false;
    for (GvNode* node : nodes) {
      if (node->GetOperatorID() != kReferenceGvOperatorId) continue;
      auto* linked = static_cast<BaseMaterial*>(node->GetOpContainerInstance()->GetLink(kReferenceLink, material->GetDocument()));
      if (!IsLegacyMaterial(linked)) continue;
      // Set before the visited test: a material that links only materials collected earlier must
      // still be relinked.
      references = true;
      if (visited.insert(linked).second) {
        context.materials.push_back(linked);
        pending.push_back(linked);
      }
    }
    // Outside the node loop, so a material with several reference nodes is entered once.
    if (references) context.referencing.push_back(material);
  }
}

void OstrelMaterialConvertLegacyToNodeCommand::ConvertMaterials(LegacyConversionContext& context) {
  for (BaseMaterial* material : context.materials) {
    OstrelMaterialConverter converter(material);
    BaseMaterial* made = converter.Convert();
    // A null result is recorded too; Execute needs the pair to log the material that stays.
    context.converted.emplace_back(material, made);
  }
}

// Works on the conversions, not the originals: the converted reference nodes still link old
// materials, and each link is looked up in context.converted and moved to the new one.
void OstrelMaterialConvertLegacyToNodeCommand::RelinkReferenceNodes(LegacyConversionContext& context) {
  for (BaseMaterial* material : context.referencing) {
    BaseMaterial* made = ConversionOf(context, material);
    if (!made || made == material) continue;
    OstrelGraphShaderNetwork snapshot;
    if (snapshot.Read(made, OstrelGraphShaderNetwork::READ_ALL, false, false, false)) continue;
    for (const maxon::NodePath& path : snapshot.nodePaths) {
      if (ParamIdOfPortId(path.ToString()) != EntryIds::kReference) continue;
      OstrelGraphShaderNode node(snapshot.FindNode(path));
      const OstrelShaderParam ref(kReferenceLink, "ref");
      BaseMaterial* replacement = ConversionOf(context, node.GetLink(ref));
      // Without a replacement the link stays on the old material, which Execute has left in the
      // document if its conversion failed.
      if (!replacement || replacement == node.GetLink(ref)) continue;
      // Lives for one pass of the loop, so each relinked node is edited in its own transaction,
      // open before SetLink.
      OstrelGraphTransaction edit(&node);
      node.SetLink(ref, replacement);
    }
  }
}

Bool OstrelMaterialConvertLegacyToNodeCommand::Execute(BaseDocument* doc, GeDialog*) {
  if (!doc) return true;
  LegacyConversionContext context;
  context.document = doc;
  CollectLegacyMaterials(context, selectedOnly);
  if (!context.materials.empty()) {
    CollectReferencedMaterials(context);
    ConvertMaterials(context);
  }
  doc->StartUndo();
  std::vector<std::pair<BaseMaterial*, BaseMaterial*>> replaced;
  for (const auto& [old, made] : context.converted) {
    if (!made || made == old) {
      // Nothing to put in its place: the original stays as it was.
      LogError("OstrelMaterialConverter | Material %s could not be converted and stays as it was", NameOf(old).c_str());
      continue;
    }
    // The second argument is the predecessor, so the conversion lands directly behind its original
    // in the material list.
    doc->InsertMaterial(made, old);
    doc->AddUndo(UNDOTYPE_NEWOBJ, made);
    replaced.emplace_back(old, made);
  }
  // Links resolve within one document: relinked while old and new materials are both in it.
  // Before the insertion no reference node was relinked, and each kept the replaced material.
  RelinkReferenceNodes(context);
  // Copies end here: the originals keep their names, their texture tags and their place.
  if (!copy) {
    for (const auto& [old, made] : replaced) {
      made->SetName(old->GetName());
      ReplaceMaterialInTextureTags(doc, old, made);
      // The deletion has to be recorded while the material is still in the document, hence before
      // Remove.
      doc->AddUndo(UNDOTYPE_DELETEOBJ, old);
      old->Remove();  // the undo step keeps it
    }
  }
  doc->EndUndo();
  EventAdd();
  return true;
}

// Each called command runs to its end, with its own undo step, before the next starts.
Bool OstrelMaterialConvertCommand::Execute(BaseDocument*, GeDialog*) {
  CallCommand(kConvertSelectedLegacyMaterialsCommandId);
  CallCommand(kConvertSelectedMaterialsCommandId);
  return true;
}

Bool OstrelMaterialCopyAndConvertCommand::Execute(BaseDocument*, GeDialog*) {
  CallCommand(kCopySelectedLegacyMaterialsCommandId);
  CallCommand(kCopyAndConvertSelectedMaterialsCommandId);
  return true;
}
