/*
 * Links a graph node to another material and passes that material's root shader on as its own
 * source. A new link goes through Validate, which refuses loops and enters the node in the
 * material's list of references. Copying a node also clones the referenced material and holds the
 * clone as pending, in case the link leads nowhere in the document the copy ends up in. A later
 * request or merge message then makes InsertPending put the clone into that document and link it.
 */
#include "plugin/shadernodes/OstrelReferenceShader.h"

#include <set>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_description.h"
#include "c4d_memory.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Requests the node answers itself.
enum : Int32 {
  kRequestSetUp = OSTREL_REQUEST_SETUP_NODE,     // 2003: the element to reference
  kRequestValidate = OSTREL_REQUEST_COPY_NODE,   // after pasting
  kRequestInsertPending = OSTREL_REQUEST_MATERIAL_INSERTED,  // once per material
};
// Host messages.
constexpr Int32 kMessageDocumentMerged = 11;

// The materials whose clone is being made on this thread: a reference inside one of them
// that leads back to it must not clone it again (A -> B -> A would never end).
thread_local std::set<const BaseList2D*> materialsBeingCloned;

BaseList2D* Referenced(GvNode* node) {
  return node->GetOpContainerInstance()->GetLink(REFERENCE_NODE_MATERIAL, node->GetDocument());
}

bool IsMaterial(const BaseList2D* element) { return element && element->IsInstanceOf(Mbase); }

}  // namespace

void OstrelReferenceShader::MaterialDeleter::operator()(BaseMaterial* material) const { BaseMaterial::Free(material); }

OstrelReferenceShader::OstrelReferenceShader() { applyEntryDefaults = false; }
OstrelReferenceShader::~OstrelReferenceShader() = default;

NodeData* OstrelReferenceShader::Alloc() { return NewObjClear<OstrelReferenceShader>(); }
String OstrelReferenceShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kReference); }

void OstrelReferenceShader::InitDefaults(GvNode* node) {
  if (node) node->GetOpContainerInstance()->SetLink(REFERENCE_NODE_MATERIAL, nullptr);
  OstrelShaderGvOperatorData::InitDefaults(node);
}

// A clone that was never inserted still belongs to the node and is freed with it.
void OstrelReferenceShader::Free(GeListNode*) { pending.reset(); }

// Clones the referenced material for the copy. Cloning copies the reference nodes inside that
// material as well, so this method can call itself through GetClone; the set of materials being
// cloned ends the recursion.
Bool OstrelReferenceShader::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
                                   AliasTrans* trans) const {
  const Bool copied = OstrelShaderGvOperatorData::CopyTo(dest, snode, dnode, flags, trans);
  auto* target = dynamic_cast<OstrelReferenceShader*>(dest);
  const auto* source = static_cast<const GvNode*>(snode);
  auto* copy = static_cast<GvNode*>(dnode);
  if (!target || !source || !copy) return copied;
  BaseList2D* referenced = source->GetOpContainerInstance()->GetLink(REFERENCE_NODE_MATERIAL, nullptr);
  // Keeps the source's material under a second id on the copy, apart from the link that Validate
  // may clear.
  copy->GetOpContainerInstance()->SetLink(REFERENCE_COPIED_MATERIAL, referenced);
  target->pending.reset();
  if (!IsMaterial(referenced) || materialsBeingCloned.count(referenced)) return copied;
  // While the clone is made, its own references must not clone it or this node's material
  // again (A -> B -> A would never end).
  GvNodeMaster* master = source->GetNodeMaster();
  BaseList2D* own = master ? master->GetOwner() : nullptr;
  // Only the call that added the owner removes it again; an outer call may have entered it already
  // and still needs it there. For A -> B -> A, copying the node in A enters A and B, and the node
  // inside B then finds A in the set and makes no further clone.
  const bool ownAdded = own && materialsBeingCloned.insert(own).second;
  materialsBeingCloned.insert(referenced);
  target->pending.reset(static_cast<BaseMaterial*>(referenced->GetClone(COPYFLAGS_NONE, nullptr)));
  materialsBeingCloned.erase(referenced);
  if (ownAdded) materialsBeingCloned.erase(own);
  return copied;
}

// Loads the description that belongs to the operator id and then calls GvOperatorData directly,
// passing over the description code of the shader base class.
Bool OstrelReferenceShader::GetDDescription(const GeListNode* element, Description* description,
                                            DESCFLAGS_DESC& flags) const {
  const auto* node = static_cast<const GvNode*>(element);
  if (!node || !description || !description->LoadDescription(node->GetOperatorID())) return false;
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return GvOperatorData::GetDDescription(element, description, flags);
}

String OstrelReferenceShader::GetTitle(GvNode* node) {
  String title(EntryNames::kReference);
  if (BaseList2D* referenced = node ? Referenced(node) : nullptr)
    title = title + String(" (") + referenced->GetName() + String(")");
  return title;
}

Bool OstrelReferenceShader::GetBodyColor(GvNode*, Vector* color) {
  if (!color) return false;
  *color = Vector(0.6, 0.6, 0.6);
  return true;
}

// The node has no inputs, so the menu and the port list stay empty on purpose and the base
// versions are not called.
void OstrelReferenceShader::FillNodeInputPortsMenu(GvNode*, BaseContainer&, Int32&, BaseContainer*, Int32) {}
void OstrelReferenceShader::BuildInputPorts(GvNode*) {}

// Follows the link to the root shader node of the referenced material's network, or answers null
// when nothing is linked.
BaseList2D* OstrelReferenceShader::GetPortSource(GvNode* node) {
  BaseList2D* referenced = node ? Referenced(node) : nullptr;
  return referenced ? OstrelShaderNetwork::GetResolvedGvShaderRootNode(OstrelShaderNetwork::GetNodeMaster(referenced))
                    : nullptr;
}

BaseList2D* OstrelReferenceShader::GetReferencedElement(GvNode* node) { return node ? Referenced(node) : nullptr; }

// Checks the current link and records it. Each accepted call adds an entry to the material's list,
// so it is meant for a link that was just set or pasted.
void OstrelReferenceShader::Validate(GvNode* node) {
  GvNodeMaster* master = node->GetNodeMaster();
  BaseList2D* own = master ? master->GetOwner() : nullptr;
  BaseList2D* referenced = Referenced(node);
  if (!referenced) return;
  std::set<BaseList2D*> referencing;
  if (own) OstrelShaderNetwork::CollectReferencingGvNodes(own, referencing);
  // Refuses the node's own material and those found to reference it already, since either would
  // close a loop. If B references A, linking B from a node in A clears the link again.
  if (referenced == own || referencing.count(referenced)) {
    node->GetOpContainerInstance()->SetLink(REFERENCE_NODE_MATERIAL, nullptr);
    return;
  }
  BaseContainer* list = referenced->GetDataInstance();
  // Entries are stored one after the other behind REFERENCE_LIST_FIRST: a count of 2 puts this
  // node at offset 2 and raises the count to 3.
  const Int32 count = list->GetInt32(REFERENCE_LIST_COUNT, 0);
  list->SetInt32(REFERENCE_LIST_COUNT, count + 1);
  list->SetLink(REFERENCE_LIST_FIRST + count, node);
}

// Inserts the clone only if the node is in a document and its link finds nothing there. If the
// link resolves, the original material is used and the clone stays pending.
BaseMaterial* OstrelReferenceShader::InsertPending(GvNode* node, Int32 type, void* data) {
  BaseDocument* doc = node->GetDocument();
  if (!pending || !doc || Referenced(node)) return nullptr;
  // The document owns the material from InsertMaterial on, so the pointer is released and not
  // reset. It also leaves pending empty, so a repeated message cannot insert the clone twice.
  BaseMaterial* material = pending.release();
  doc->InsertMaterial(material, nullptr, false);
  // The message is passed on into the inserted material, where reference nodes may hold pending
  // clones of their own. For a request the link is set before that broadcast, for a merge after
  // it.
  if (type == MSG_OSTREL_REQUEST) {
    node->GetOpContainerInstance()->SetLink(REFERENCE_NODE_MATERIAL, material);
    material->MultiMessage(MULTIMSG_ROUTE_BROADCAST, type, data);
  } else {
    material->MultiMessage(MULTIMSG_ROUTE_BROADCAST, type, data);
    node->GetOpContainerInstance()->SetLink(REFERENCE_NODE_MATERIAL, material);
  }
  return material;
}

// Handles the steps of a reference's life: set up by its creator, checked after a paste or a user
// change, completed from the pending clone. Apart from the set-up request and a parameter message
// without data, everything also reaches the base class.
Bool OstrelReferenceShader::Message(GeListNode* element, Int32 type, void* data) {
  auto* node = static_cast<GvNode*>(element);
  if (!node) return OstrelShaderGvOperatorData::Message(element, type, data);
  if (type == MSG_OSTREL_REQUEST && data) {
    auto* request = static_cast<BaseContainer*>(data);
    switch (request->GetInt32(OSTREL_REQUEST_CODE)) {
      case kRequestSetUp: {
        // The creator hands the element to reference; only a material is taken, and it is
        // checked as any other new link.
        auto* element2003 = static_cast<BaseList2D*>(request->GetVoid(OSTREL_REQUEST_ARG3));
        if (IsMaterial(element2003)) {
          node->GetOpContainerInstance()->SetLink(REFERENCE_NODE_MATERIAL, element2003);
          Validate(node);
        }
        return true;
      }
      case kRequestValidate: Validate(node); break;
      case kRequestInsertPending:
        if (BaseMaterial* inserted = InsertPending(node, type, data)) {
          BaseContainer* list = inserted->GetDataInstance();
          // The clone brought along the container of its original, including that one's list of
          // references. The list therefore starts over with this node as its single entry.
          list->SetInt32(REFERENCE_LIST_COUNT, 1);
          list->SetLink(REFERENCE_LIST_FIRST, node);
        }
        break;
      default: break;
    }
  } else if (type == kMessageDocumentMerged) {
    InsertPending(node, type, data);
  } else if (type == MSG_DESCRIPTION_POSTSETPARAMETER) {
    if (!data) return true;
    const auto* post = static_cast<const DescriptionPostSetValue*>(data);
    if (post->descid && post->descid->GetDepth() > 0 && (*post->descid)[0].id == REFERENCE_NODE_MATERIAL) Validate(node);
  } else if (type == MSG_MARK_MATERIALS && !data) {
    // Marks the linked material along with the one that holds this node, so that it does not pass
    // for unused.
    if (BaseList2D* referenced = Referenced(node)) referenced->SetBit(BIT_MATMARK);
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}
