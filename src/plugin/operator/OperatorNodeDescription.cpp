// Description, enabling, parameter hooks and host messages of the operator graph node, and
// the include-target and look choices they build.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "c4d_file.h"
#include "c4d_filerequest.h"
#include "c4d_graphview.h"
#include "c4d_projectsave.h"
#include "ox/materialx_names.h"
#include "plugin/operator/AssignmentEntries.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/operator/OstrelOperatorGvOperator.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/core/OxSceneFiles.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/ids/HostElementIds.h"

namespace {

constexpr Int32 kPortsChangedMessage = 400000001;
constexpr Int32 kMaterialInUseBit = 4;
constexpr int kOperatorAndOptionsMask = OX_NODE_OPERATOR | OX_NODE_OPTIONS;

// A Description comes from Alloc and has to go back through Free, so the default delete of
// unique_ptr will not do.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};


// Does nothing for an id that is not in the description, so callers need not check which items are
// present.
void SetHidden(Description* description, Int32 id, bool hidden) {
  if (BaseContainer* item = description->GetParameterI(DescID(id))) item->SetBool(DESC_HIDE, hidden);
}

void MarkIfMaterial(BaseList2D* element) {
  if (element && element->IsInstanceOf(Mbase)) element->SetBit(kMaterialInUseBit);
}

// Renderer operators of a universe that no other operator takes as input.
std::vector<std::string> OutputOperatorNames(OtUniverse* universe) {
  // Two passes, because an operator may be visited before the one that takes it as input: the
  // first gathers the inputs, the second names the rest. In a chain where A feeds B and B feeds C,
  // only C is returned; an unconnected operator is returned as well.
  std::set<const OtNode*> inputs;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_OPERATOR);
  while (!OxNodeIteratorFinished(it)) {
    const OtArray* array = OxOpGetInputs(OxNodeIteratorGetNext(it));
    if (array && OxArrayGetType(array) == OX_TYPE_NODE)
      for (uint32_t i = 0; i < OxArrayGetNumElements(array); ++i)
        inputs.insert(static_cast<const OtNode*>(OxArrayGetPtr(array, i)));
  }
  OxNodeIteratorDestroy(it);
  std::vector<std::string> names;
  it = OxUniverseGetNodeIterator(universe, OX_NODE_OPERATOR);
  while (!OxNodeIteratorFinished(it)) {
    const OtNode* node = OxNodeIteratorGetNext(it);
    if (!inputs.count(node)) names.emplace_back(OxNodeGetName(node).c_str());
  }
  OxNodeIteratorDestroy(it);
  return names;
}

}  // namespace

// Gives an empty string for a null node or an unset file, which the callers take as nothing to
// read. A node outside a document has its path resolved against the active one.
std::string ResolveNodeFile(GvNode* node, Int32 id) {
  if (!node) return std::string();
  const std::string stored = node->GetOpContainerInstance()->GetFilename(id).GetString().GetUtf8();
  if (stored.empty()) return stored;
  BaseDocument* document = node->GetDocument();
  if (!document) document = GetActiveDocument();
  return ActivePathResolver::Get(document)->Resolve(stored, PathResolveOptions::SceneFile());
}

std::vector<std::string> MaterialxChoiceNames(const std::string& path, Int32 kind) {
  std::vector<std::string> names;
  // The kind is the node's assign type: 0 lists looks, 1 lists materials, and other values give an
  // empty list without reading the file.
  if (path.empty() || (kind != 0 && kind != 1)) return names;
  OtArray* array = kind == 0 ? OxMaterialxGetLookNames(path.c_str()) : OxMaterialxGetMaterialNames(path.c_str());
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) {
    const char* name = OxArrayGetStr(array, i).c_str();
    if (name && *name) names.emplace_back(name);
  }
  OxArrayDestroy(array);
  return names;
}

void OstrelOperatorGvOperator::ScanIncludeTargets(GvNode*, const std::string& resolvedPath) {
  // Remembered before the file is checked, so a missing file is not tried again at each
  // description build; callers compare this path and rescan when it differs.
  scannedIncludeFile = resolvedPath;
  if (!targetList) targetList = std::make_unique<BaseContainer>();
  targetList->FlushAll();
  // Present even when the path is empty or the file is missing, so the menu has at least this
  // choice.
  targetList->SetString(kIncludeTargetDefault, String("<default>"));
  if (resolvedPath.empty() || !GeFExist(Filename(String(resolvedPath.c_str())))) return;
  BeginRendererSession(1, true, true, nullptr);
  OtUniverse* universe = OxUniverse();
  // The file goes into a universe of its own that is destroyed before the session ends; the names
  // are copied into targetList first, so the list does not depend on its nodes.
  LoadSceneFile(universe, resolvedPath.c_str(), kOperatorAndOptionsMask);
  for (const std::string& name : OutputOperatorNames(universe))
    targetList->SetString(NameId(name), String(name.c_str()));
  OxUniverseDestroy(universe);
  EndRendererSession();
}

// Works in layers: the node's own description, the parameters of the chosen operator kind, then
// choices and hiding applied to what is there. The order matters, since the later steps look items
// up with GetParameterI and skip those not found. Missing defaults are applied before the settings
// are read, and the cast-away const lets this call do that and refresh the target list.
Bool OstrelOperatorGvOperator::GetDDescription(const GeListNode* element, Description* description,
                                                DESCFLAGS_DESC& flags) const {
  auto* self = const_cast<OstrelOperatorGvOperator*>(this);
  auto* node = static_cast<GvNode*>(const_cast<GeListNode*>(element));
  if (!node || !description || !description->LoadDescription(node->GetOperatorID())) return false;
  BaseContainer& data = *node->GetOpContainerInstance();
  if (!data.GetBool(OPERATOR_NODE_DEFAULTS_APPLIED)) self->ApplyMissingDefaults(node);

  if (C4DOxOperatorInfo* info = FindOperatorInfo(data)) {
    std::unique_ptr<Description, DescriptionDeleter> scratch(Description::Alloc());
    const Int32 descriptionId = info->GetDescriptionId();
    // Ids 0 and -1 are skipped as no description; the scratch one then stays empty but is still
    // passed on.
    if (descriptionId != 0 && descriptionId != -1) scratch->LoadDescription(descriptionId);
    SharedTranslatorUtil()->BuildEntryDescription(node, scratch.get(), description, info->name.c_str());
  }

  C4DOxOperators* registry = C4DOxOperators::GetInstance(true);
  if (BaseContainer* kind = description->GetParameterI(DescID(OPERATOR_NODE_KIND))) {
    if (const BaseContainer* choices = registry->GetChoices(); choices && choices->GetCount() > 0)
      kind->SetContainer(DESC_CYCLE, *choices);
    kind->SetBool(DESC_HIDE, !data.GetBool(OPERATOR_NODE_KIND_SHOWN));
  }
  // One kind of selection is shown at a time: 2 leaves only the node list visible, while 3 shows
  // both the procedural choice and its expression.
  const Int32 selectionType = data.GetInt32(OPERATOR_NODE_SELECTION_TYPE);
  SetHidden(description, OPERATOR_NODE_SELECTION_EXPR, selectionType != 0);
  SetHidden(description, OPERATOR_NODE_SELECTION_NODE_TYPE, selectionType != 1);
  SetHidden(description, OPERATOR_NODE_SELECTION_NODE_LIST, selectionType != 2);
  SetHidden(description, OPERATOR_NODE_SELECTION_PROCEDURAL, selectionType != 3);
  SetHidden(description, OPERATOR_NODE_SELECTION_PROCEDURAL_EXPR, selectionType != 3);
  const bool setParameter = self->IsSetParameterOperator(node);
  SetHidden(description, OPERATOR_NODE_ASSIGNMENTS_GROUP, !setParameter);
  if (setParameter) AddAssignmentGroups(node, description);

  if (BaseContainer* look = description->GetParameterI(DescID(OPERATOR_NODE_LOOK_LIST))) {
    // The file as the renderer will read it: relative and token paths give their looks too.
    BaseContainer cycle;
    // The keys are made from the names by NameId; OnParameterSet finds the name again by listing
    // and hashing once more, so both places must use the same file and assign type.
    for (const std::string& name : MaterialxChoiceNames(ResolveNodeFile(node, OPERATOR_NODE_MATERIALX_FILE),
                                                        data.GetInt32(OPERATOR_NODE_ASSIGN_TYPE)))
      cycle.SetString(NameId(name), String(name.c_str()));
    look->SetContainer(DESC_CYCLE, cycle);
  }
  if (data.GetInt32(OPERATOR_NODE_KIND) == EntryIds::kIncludeGraph)
    if (BaseContainer* target = description->GetParameterI(DescID(OPERATOR_NODE_TARGET_LIST))) {
      const std::string path = ResolveNodeFile(node, OPERATOR_NODE_INCLUDE_FILE);
      // Scanning opens a renderer session and loads the file, so the result is kept until the
      // resolved path changes.
      if (!targetList || scannedIncludeFile != path) self->ScanIncludeTargets(node, path);
      target->SetContainer(DESC_CYCLE, *targetList);
    }
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return true;
}

Bool OstrelOperatorGvOperator::GetDEnabling(const GeListNode* element, const DescID& id, const GeData& data,
                                            DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc) const {
  const auto* node = static_cast<const GvNode*>(element);
  if (!node || id.GetDepth() == 0) return GvOperatorData::GetDEnabling(element, id, data, flags, itemdesc);
  const BaseContainer& container = *node->GetOpContainerInstance();
  const Int32 item = id[0].id;
  // One entry in Expression mode is enough to enable the list; a missing Mode reads as 0 and so
  // counts as one.
  if (item == OPERATOR_NODE_LINKED_NODES) {
    const Int32 count = container.GetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS);
    for (Int32 i = 0; i < count && i < kMaxAssignments; ++i)
      if (container.GetInt32(AssignmentBase(i) + ASSIGN_MODE) == kAssignExpression) return true;
    return false;
  }
  if (item == OPERATOR_NODE_ASSIGN_PROPERTIES || item == OPERATOR_NODE_ASSIGN_VISIBILITIES ||
      item == OPERATOR_NODE_ASSIGN_MATERIALS)
    return container.GetInt32(OPERATOR_NODE_ASSIGN_TYPE) != 1;
  if (item >= kAssignmentFirstId && item <= 20000) return IsAssignmentParameterEnabled(container, item);
  // Relies on the selection ids being consecutive, 203 to 209: an id added between them falls
  // under this rule. An unknown operator kind disables them.
  if (item >= OPERATOR_NODE_SELECTION_NAME && item <= OPERATOR_NODE_SELECTION_PROCEDURAL_EXPR) {
    const C4DOxOperatorInfo* info = FindOperatorInfo(container);
    return info && info->hasSelection;
  }
  return GvOperatorData::GetDEnabling(element, id, data, flags, itemdesc);
}

Bool OstrelOperatorGvOperator::GetDParameter(const GeListNode* element, const DescID& id, GeData& data,
                                             DESCFLAGS_GET& flags) const {
  const auto* node = static_cast<const GvNode*>(element);
  // Only an id with a positive second level goes to the utility first. The utility takes the flags
  // as an Int32 reference, hence the copy, and the base class then runs in either case with the
  // updated flags.
  if (node && id.GetDepth() > 1 && id[1].id > 0)
    if (const C4DOxOperatorInfo* info = FindOperatorInfo(*node->GetOpContainerInstance())) {
      Int32 answered = flags;
      GetTranslatorUtil()->GetDParameter(const_cast<GvNode*>(node), id, data, answered, info->name.c_str());
      flags = DESCFLAGS_GET(answered);
    }
  return OstrelShaderGvOperatorData::GetDParameter(element, id, data, flags);
}

Bool OstrelOperatorGvOperator::SetDParameter(GeListNode* element, const DescID& id, const GeData& data,
                                             DESCFLAGS_SET& flags) {
  auto* node = static_cast<GvNode*>(element);
  if (node && id.GetDepth() > 1 && id[1].id > 0)
    if (const C4DOxOperatorInfo* info = FindOperatorInfo(*node->GetOpContainerInstance())) {
      Int32 answered = flags;
      GetTranslatorUtil()->SetDParameter(node, id, data, answered, info->name.c_str());
      flags = DESCFLAGS_SET(answered);
    }
  return OstrelShaderGvOperatorData::SetDParameter(element, id, data, flags);
}

// The two list items hold a number; this turns it into the name kept in the matching string
// parameter.
void OstrelOperatorGvOperator::OnParameterSet(GvNode* node, Int32 id) {
  BaseContainer& data = *node->GetOpContainerInstance();
  if (id == OPERATOR_NODE_LOOK_LIST) {
    const Int32 chosen = data.GetInt32(OPERATOR_NODE_LOOK_LIST);
    // A hash cannot be reversed, so the names are listed again and compared. Without a match the
    // stored look stays as it was.
    for (const std::string& name : MaterialxChoiceNames(ResolveNodeFile(node, OPERATOR_NODE_MATERIALX_FILE),
                                                        data.GetInt32(OPERATOR_NODE_ASSIGN_TYPE)))
      if (NameId(name) == chosen) {
        data.SetString(OPERATOR_NODE_LOOK, String(name.c_str()));
        break;
      }
  } else if (id == OPERATOR_NODE_TARGET_LIST) {
    const std::string path = ResolveNodeFile(node, OPERATOR_NODE_INCLUDE_FILE);
    // The list must belong to the current file before the number is looked up, and the file may
    // have changed since the last description build.
    if (!targetList || scannedIncludeFile != path) ScanIncludeTargets(node, path);
    const Int32 chosen = data.GetInt32(OPERATOR_NODE_TARGET_LIST);
    // The default choice is stored as an empty name, and so is a number the list does not contain,
    // because GetString then returns an empty string.
    data.SetString(OPERATOR_NODE_TARGET, chosen == kIncludeTargetDefault || !targetList
                                             ? String()
                                             : targetList->GetString(chosen));
  }
}

// A case that breaks still reaches the base class below, so this adds to its handling rather than
// replacing it; a parameter message without data returns at once.
Bool OstrelOperatorGvOperator::Message(GeListNode* element, Int32 type, void* data) {
  auto* node = static_cast<GvNode*>(element);
  if (!node) return OstrelShaderGvOperatorData::Message(element, type, data);
  BaseContainer& container = *node->GetOpContainerInstance();
  switch (type) {
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      if (!data) return true;
      const DescID* id = static_cast<DescriptionPostSetValue*>(data)->descid;
      if (id && id->GetDepth() > 0) OnParameterSet(node, (*id)[0].id);
      break;
    }
    case MSG_COLLECT_FILES:
      if (const C4DOxOperatorInfo* info = FindOperatorInfo(container))
        GetTranslatorUtil()->CollectAssets(node, info->name.c_str(), static_cast<FileListRequest*>(data));
      break;
    case MSG_STRIP_FILE_FOLDERS:
      if (const C4DOxOperatorInfo* info = FindOperatorInfo(container))
        GetTranslatorUtil()->LocalizeAssetFilenames(node, info->name.c_str());
      break;
    case kPortsChangedMessage: CompactInputPorts(node); break;
    case MSG_MARK_MATERIALS: {
      if (data) break;
      BaseDocument* document = node->GetDocument();
      // The custom data is null when no list is stored, and the list may hold elements other than
      // materials, which MarkIfMaterial skips.
      if (const auto* linked = static_cast<const InExcludeData*>(
              container.GetCustomDataType(OPERATOR_NODE_LINKED_NODES, CUSTOMDATATYPE_INEXCLUDE_LIST)))
        for (Int32 i = 0; i < linked->GetObjectCount(); ++i) MarkIfMaterial(linked->ObjectFromIndex(document, i));
      // Entries count only for the operator kind that shows them. The links are gathered first, so
      // a material used by several entries is marked once here.
      if (IsSetParameterOperator(node)) {
        std::vector<BaseList2D*> links;
        const Int32 count = container.GetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS);
        for (Int32 i = 0; i < count && i < kMaxAssignments; ++i) CollectAssignmentLinks(document, container, i, links);
        for (BaseList2D* link : links) MarkIfMaterial(link);
      }
      break;
    }
    default: break;
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}
