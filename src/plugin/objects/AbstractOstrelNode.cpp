/*
 * Gives an object the parameters of whichever node type its own container names. The stored type
 * id is looked up again on every description, read and write, so a changed id takes effect at the
 * next call with nothing cached here. The description is built first from the object's registered
 * resource, then from the entry or entries found; reads and writes of nested ids are passed on to
 * the same translator.
 */
#include "plugin/objects/AbstractOstrelNode.h"

#include "c4d_description.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/parameters/TranslatorUtil.h"

namespace {
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};
using ScratchDescription = std::unique_ptr<Description, DescriptionDeleter>;
}  // namespace

Bool AbstractOstrelNode::Init(GeListNode* node, Bool isCloneInit) {
  InitDefaults(static_cast<BaseObject*>(node));
  return ObjectData::Init(node, isCloneInit);
}

void AbstractOstrelNode::Free(GeListNode*) {}

BaseObject* AbstractOstrelNode::GetVirtualObjects(BaseObject*, const HierarchyHelp*) { return nullptr; }

TranslatorUtil* AbstractOstrelNode::GetTranslatorUtil() const { return SharedTranslatorUtil(); }

EntryNameList AbstractOstrelNode::GetDescriptionEntryNames(const BaseObject*) const { return nullptr; }

// A container without a type id reads as 0, which is looked up like any other id. Callers must
// handle null: it comes back for a null object or when there is no entry list.
NodeEntryInfo* AbstractOstrelNode::GetNodeEntryInfo(const BaseObject* op) const {
  if (!op) return nullptr;
  const Int32 id = op->GetDataInstance()->GetInt32(GetNodeTypeParameterId(), 0);
  AbstractOxNodeEntries* entries = GetNodeEntries();
  return entries ? entries->Find(id) : nullptr;
}

// The flag is kept in the object's container, and a missing flag reads as false.
Bool AbstractOstrelNode::AreDefaultsInitialized(const BaseObject* op) const {
  return op->GetDataInstance()->GetBool(kNodeDefaultsInitializedId, false);
}

void AbstractOstrelNode::SetDefaultsInitialized(BaseObject* op) const {
  op->GetDataInstance()->SetBool(kNodeDefaultsInitializedId, true);
}

// With no choices, the description keeps the cycle it was loaded with.
void AbstractOstrelNode::SetNodeTypeChoices(Description* description) const {
  AbstractOxNodeEntries* entries = GetNodeEntries();
  const BaseContainer* choices = entries ? entries->GetChoices() : nullptr;
  if (!choices || choices->GetCount() == 0) return;
  if (BaseContainer* settings = description->GetParameterI(DescID(GetNodeTypeParameterId())))
    settings->SetContainer(DESC_CYCLE, *choices);
}

Bool AbstractOstrelNode::GetDDescription(const GeListNode* node, Description* description,
                                         DESCFLAGS_DESC& flags) const {
  // The host hands the object to describe as const; its defaults may still be due.
  auto* op = static_cast<BaseObject*>(const_cast<GeListNode*>(node));
  if (!description || !description->LoadDescription(op->GetType())) return false;
  NodeEntryInfo* info = GetNodeEntryInfo(op);
  ScratchDescription scratch(Description::Alloc());
  if (info) {
    const Int32 descriptionId = info->GetDescriptionId();
    // For 0 and -1 nothing is loaded, and the translator gets the scratch description still empty.
    if (descriptionId != 0 && descriptionId != -1) scratch->LoadDescription(descriptionId);
  }
  TranslatorUtil* util = GetTranslatorUtil();
  // A list of names takes precedence over the single entry; with neither, only the loaded resource
  // is shown.
  if (EntryNameList names = GetDescriptionEntryNames(op))
    util->BuildEntriesDescription(op, scratch.get(), description, names.get());
  else if (info)
    util->BuildEntryDescription(op, scratch.get(), description, info->name.c_str());
  InitDefaults(op);
  SetNodeTypeChoices(description);
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return ObjectData::GetDDescription(node, description, flags);
}

void AbstractOstrelNode::GetEntryParameter(const GeListNode* node, const DescID& id, GeData& data,
                                           DESCFLAGS_GET& flags) const {
  auto* op = static_cast<BaseObject*>(const_cast<GeListNode*>(node));
  // The depth test must come first, as a one-level id has no second level to read. Such an id
  // leaves data and flags untouched.
  if (id.GetDepth() <= 1 || id[1].id <= 0) return;
  NodeEntryInfo* info = GetNodeEntryInfo(op);
  if (!info) return;
  // The translator works on a plain Int32, so the result is cast back for the caller to see.
  Int32 answered = flags;
  GetTranslatorUtil()->GetDParameter(op, id, data, answered, info->name.c_str());
  flags = DESCFLAGS_GET(answered);
}

void AbstractOstrelNode::SetEntryParameter(GeListNode* node, const DescID& id, const GeData& data,
                                           DESCFLAGS_SET& flags) const {
  auto* op = static_cast<BaseObject*>(node);
  // Same filter as for reads: only ids with a positive second level reach the translator.
  if (id.GetDepth() <= 1 || id[1].id <= 0) return;
  NodeEntryInfo* info = GetNodeEntryInfo(op);
  if (!info) return;
  Int32 answered = flags;
  GetTranslatorUtil()->SetDParameter(op, id, data, answered, info->name.c_str());
  flags = DESCFLAGS_SET(answered);
}
