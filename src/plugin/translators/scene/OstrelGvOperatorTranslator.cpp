/*
 * Translates one operator node of a graph view into a renderer operator: its parameters, selection
 * expression, assignment statements, transform matrix and links to its input operators. Init
 * acquires translators for the elements the node refers to, because the selection text written
 * later is built from the names of their nodes. Export does most of its work at step 0, while
 * later steps repeat the general parameters and add further matrix keys. StoreDirtySnapshot keeps
 * the dirty counters of linked elements, and ComputeDirtyFlags compares them with the current
 * ones, so that an edit to a linked element also marks this operator dirty.
 */
#include "plugin/translators/scene/OstrelGvOperatorTranslator.h"

#include <algorithm>
#include <map>

#include "c4d_graphview.h"
#include "plugin/operator/AssignmentEntries.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/operator/OstrelOperatorGvOperator.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/display/RenderContext.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/translators/scene/AssignmentStatements.h"
#include "plugin/translators/scene/OperatorNodeSettings.h"
#include "plugin/translators/scene/OperatorSelection.h"
#include "plugin/translators/scene/OxOperatorTranslator.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Ids read from a procedural's own container by IsRejectedProcedural. The link counts only while
// the mode equals kProceduralUsesLinkedOperators.
constexpr Int32 kProceduralOperatorLink = 242;
constexpr Int32 kProceduralOperatorMode = 243;
constexpr Int32 kProceduralUsesLinkedOperators = 1;

// Values of OPERATOR_NODE_SELECTION_TYPE as held in the node's container, so the numbers must keep
// matching that setting.
enum : Int32 { kSelectByExpression = 0, kSelectByNodeType = 1, kSelectByNodeList = 2, kSelectInProcedural = 3 };

// The renderer's parameter names, made once and shared by every operator translator.
struct OperatorParams {
  OtString enable{ParamNames::kEnable};
  OtString selection{ParamNames::kSelection};
  OtString assignment{"assignment"};
  OtString enableAssignment{ParamNames::kEnableAssignment};
  OtString look{ParamNames::kLook};
  OtString target{ParamNames::kTarget};
  OtString matrix{ParamNames::kMatrix};
};

// The function-local static builds the strings on the first call instead of at plug-in load, and
// the language guarantees that this happens once.
const OperatorParams& Params() {
  static const OperatorParams params;
  return params;
}

// Counts data changes only. Zero stands for "no link", so callers can compare stamps without a
// null check.
Int32 Stamp(BaseList2D* element) { return element ? static_cast<Int32>(element->GetDirty(DIRTYFLAGS_DATA)) : 0; }

// No circular dependency: a procedural whose operators are this very operators object.
bool IsRejectedProcedural(BaseList2D* element, BaseList2D* ownerObject) {
  // With no element or no owner there is nothing to compare, so the element is not rejected.
  if (!element || !ownerObject || !element->IsInstanceOf(kOstrelProceduralObjectId)) return false;
  const BaseContainer* data = element->GetDataInstance();
  return data->GetInt32(kProceduralOperatorMode) == kProceduralUsesLinkedOperators &&
         data->GetLink(kProceduralOperatorLink, nullptr) == ownerObject;
}

}  // namespace

OstrelGvOperatorTranslator::OstrelGvOperatorTranslator(BaseList2D* element, RenderContext* context)
    : AbstractTranslator("OstrelGvOperatorTranslator", element, context) {}

// The cast is unchecked: this translator must only be created for graph view nodes. A null element
// stays null, which the callers test for.
GvNode* OstrelGvOperatorTranslator::GetGraphNode() const { return static_cast<GvNode*>(GetElement()); }

// Answers for the owner alone, and counts as enabled without one. The node's own switch is written
// by Export as the "enable" parameter.
bool OstrelGvOperatorTranslator::IsEnabled() { return owner ? owner->IsEnabled() : true; }

// The entry depends on the operator kind stored in the container; null when no operator info
// matches. The text belongs to that info and is not a copy.
const char* OstrelGvOperatorTranslator::GetNodeEntryName() {
  GvNode* node = GetGraphNode();
  const C4DOxOperatorInfo* info = node ? FindOperatorInfo(*node->GetOpContainerInstance()) : nullptr;
  return info ? info->name.c_str() : nullptr;
}

// Despite its name, pathSuffix goes in front: suffix "Rig" and node "Set" give "Rig|Set", and an
// empty suffix gives just "Set".
String OstrelGvOperatorTranslator::GetElementPath() {
  GvNode* node = GetGraphNode();
  const String name = node ? node->GetName() : String();
  return pathSuffix.IsEmpty() ? name : pathSuffix + String("|") + name;
}

void OstrelGvOperatorTranslator::Init() {
  AbstractTranslator::Init();
  GvNode* node = GetGraphNode();
  RenderContext* context = GetRenderContext();
  if (!node || !context) return;
  GvNodeMaster* master = node->GetNodeMaster();
  BaseList2D* ownerObject = master ? master->GetOwner() : nullptr;
  BaseDocument* document = context->GetDocument();
  const BaseContainer& data = *node->GetOpContainerInstance();
  // Filter for the selection and linked-node lists: empty entries, this node itself and
  // procedurals that point back to the owner are passed over, since acquiring them would make the
  // operator depend on itself.
  const auto acquire = [&](BaseList2D* element) {
    if (element && element != node && !IsRejectedProcedural(element, ownerObject)) AcquireLinkedTranslator(element, false);
  };
  const C4DOxOperatorInfo* info = FindOperatorInfo(data);
  // Only the links of the active selection type are followed. A node list left over from another
  // type acquires nothing.
  if (info && info->hasSelection) {
    const Int32 selectionType = data.GetInt32(OPERATOR_NODE_SELECTION_TYPE);
    if (selectionType == kSelectByNodeList) {
      if (const auto* list = static_cast<const InExcludeData*>(
              data.GetCustomDataType(OPERATOR_NODE_SELECTION_NODE_LIST, CUSTOMDATATYPE_INEXCLUDE_LIST)))
        for (Int32 i = 0; i < list->GetObjectCount(); ++i) acquire(list->ObjectFromIndex(document, i));
    } else if (selectionType == kSelectInProcedural) {
      // GetSelectionExpression finds this procedural again through FindTranslator and yields an
      // empty selection when there is no translator for it.
      acquire(data.GetLink(OPERATOR_NODE_SELECTION_PROCEDURAL, document));
    }
  }
  // Linked nodes are acquired for every operator kind, whatever the selection type.
  if (const auto* linked = static_cast<const InExcludeData*>(
          data.GetCustomDataType(OPERATOR_NODE_LINKED_NODES, CUSTOMDATATYPE_INEXCLUDE_LIST)))
    for (Int32 i = 0; i < linked->GetObjectCount(); ++i) acquire(linked->ObjectFromIndex(document, i));
  // The count comes from the node's data, so it is capped by kMaxAssignments. Export uses the same
  // bound; keep the two alike, or statements could be written whose links were never acquired
  // here.
  if (data.GetInt32(OPERATOR_NODE_KIND) == EntryIds::kSetParameter) {
    std::vector<BaseList2D*> links;
    const Int32 count = data.GetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS);
    for (Int32 i = 0; i < count && i < kMaxAssignments; ++i) CollectAssignmentLinks(document, data, i, links);
    for (BaseList2D* link : links) AcquireLinkedTranslator(link, false);
  }
}

// The key count is narrowed to eight bits for the host parameters, so it must not exceed 255.
void OstrelGvOperatorTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractTranslator::PrepareMotionKeys(keyCount);
  if (_node && _element) GetTranslatorUtil()->ExportHostParameters(_node, _element, static_cast<uint8_t>(keyCount));
}

// Joins one term per name with " or ". Nodes "a" and "b", where the second translator also has the
// suffix "s", give "a or b or s|*". A missing list or context gives an empty text.
std::string OstrelGvOperatorTranslator::NodeListSelection(const BaseContainer& data) {
  RenderContext* context = GetRenderContext();
  const auto* list = static_cast<const InExcludeData*>(
      data.GetCustomDataType(OPERATOR_NODE_SELECTION_NODE_LIST, CUSTOMDATATYPE_INEXCLUDE_LIST));
  if (!list || !context) return std::string();
  // The listed objects' own translators: no descendants, no sub-translators.
  TranslatorOrderedSet translators;
  // Required by the collecting call; the flags are not read afterwards.
  std::map<AbstractTranslator*, Int32> flags;
  CollectInExcludeTranslators(list, context->GetDocument(), translators, flags, 0, false);
  std::string expression;
  const auto addTerm = [&expression](const std::string& term) {
    if (!expression.empty()) expression += " or ";
    expression += term;
  };
  for (AbstractTranslator* translator : translators) {
    const OtNode* node = translator->GetNode();
    const char* name = node ? OxNodeGetName(node).c_str() : nullptr;
    if (name && *name) addTerm(name);
    // The wildcard term covers names that begin with the suffix and a bar. It is added
    // independently of the node's name, so a translator without a node can still contribute.
    const std::string suffix = translator->GetNameSuffix();
    if (!suffix.empty()) addTerm(suffix + "|*");
  }
  return expression;
}

// Export writes the result into "selection". A missing node or context, or an unknown selection
// type, gives an empty text.
std::string OstrelGvOperatorTranslator::GetSelectionExpression() {
  GvNode* node = GetGraphNode();
  RenderContext* context = GetRenderContext();
  if (!node || !context) return std::string();
  const BaseContainer& data = *node->GetOpContainerInstance();
  switch (data.GetInt32(OPERATOR_NODE_SELECTION_TYPE)) {
    case kSelectByExpression: return data.GetString(OPERATOR_NODE_SELECTION_EXPR).GetUtf8();
    case kSelectByNodeType: return NodeTypeSelection(data.GetInt32(OPERATOR_NODE_SELECTION_NODE_TYPE));
    case kSelectByNodeList: return NodeListSelection(data);
    case kSelectInProcedural: {
      BaseList2D* procedural = data.GetLink(OPERATOR_NODE_SELECTION_PROCEDURAL, context->GetDocument());
      AbstractTranslator* translator = procedural ? context->FindTranslator(procedural) : nullptr;
      const OtNode* proceduralNode = translator ? translator->GetNode() : nullptr;
      const char* name = proceduralNode ? OxNodeGetName(proceduralNode).c_str() : nullptr;
      const std::string text = data.GetString(OPERATOR_NODE_SELECTION_PROCEDURAL_EXPR).GetUtf8();
      // Both parts are needed: the procedural's node must already exist and carry a name, and the
      // user's expression must not be empty.
      if (!name || !*name || text.empty()) return std::string();
      return ProceduralSelection(name, text.c_str());
    }
    default: return std::string();
  }
}

// Rebuilds the input links from scratch: old inputs are unlinked first, so a repeated export
// neither doubles a link nor keeps one whose wire has been removed.
void OstrelGvOperatorTranslator::ConnectOperatorInputs() {
  GvNode* node = GetGraphNode();
  RenderContext* context = GetRenderContext();
  if (!_node || !node || !context) return;
  if (const OtArray* inputs = OxOpGetInputs(_node)) {
    // The inputs are copied out before any is unlinked, because unlinking can change the array
    // being walked.
    std::vector<OtNode*> current;
    const uint8_t type = OxArrayGetType(inputs);
    for (uint32_t i = 0; i < OxArrayGetNumElements(inputs); ++i) {
      // The array may hold names or node pointers. A name that no longer resolves becomes null and
      // is skipped below.
      if (type == OX_TYPE_STRING)
        current.push_back(OxNodeLookUpByName(context->GetUniverse(), OxArrayGetStr(inputs, i)));
      else if (type == OX_TYPE_NODE)
        current.push_back(static_cast<OtNode*>(OxArrayGetPtr(inputs, i)));
    }
    for (OtNode* input : current)
      if (input) OxOpUnlink(input, _node);
  }
  // Every input port in id order: a gap left by a removed port drops no later input.
  std::vector<GvPort*> ports;
  for (Int32 i = 0; i < node->GetInPortCount(); ++i) {
    GvPort* port = node->GetInPort(i);
    const Int32 id = port ? port->GetMainID() : 0;
    if (id >= kOperatorFirstInput && id < kOperatorFirstInput + kOperatorMaxInputs) ports.push_back(port);
  }
  // The order of inputs matters to the operator and the port list need not be sorted by id. With
  // ports at first+2 and first+0 connected, first+0 is linked first and first+2 follows directly.
  std::sort(ports.begin(), ports.end(), [](GvPort* a, GvPort* b) { return a->GetMainID() < b->GetMainID(); });
  for (GvPort* port : ports) {
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    if (!port->GetIncomingSource(source, sourcePort) || !source) continue;
    // Sources are only looked up here, not acquired; one without a translator or node is left out.
    AbstractTranslator* translator = context->FindTranslator(source);
    if (OtNode* input = translator ? translator->GetNode() : nullptr) OxOpLink(input, _node, -1);
  }
}

// Step 0 must come first, as it allocates the array that later steps fill. With three motion keys
// it makes one matrix with three keys, and steps 0, 1 and 2 write slots 0, 1 and 2.
void OstrelGvOperatorTranslator::ExportTransformMatrix(const BaseContainer& data, Int32 step) {
  RenderContext* context = GetRenderContext();
  BaseDocument* document = context->GetDocument();
  BaseList2D* reference = data.GetInt32(OPERATOR_NODE_SELECTION_TYPE) == kSelectInProcedural
                              ? data.GetLink(OPERATOR_NODE_SELECTION_PROCEDURAL, document)
                              : nullptr;
  // At least one key is allocated, so a motion key count of zero still leaves room for the matrix
  // of step 0.
  if (step == 0)
    OxNodeSetArray(_node, Params().matrix,
                   CreateZeroedOxArray(1, static_cast<uint8_t>(std::max<Int32>(1, context->GetMotionKeyCount())),
                                       OX_TYPE_MATRIX));
  OtArray* array = OxNodeGetArray(_node, Params().matrix);
  if (!array) return;
  // The procedural serves as reference only in that selection mode, and the type check has to
  // precede the cast because a link can point to something other than an object.
  const Matrix m = GetTargetMatrix(&data, OPERATOR_NODE_TARGET_OBJECT,
                                   reference && reference->IsInstanceOf(Obase) ? static_cast<BaseObject*>(reference)
                                                                               : nullptr,
                                   document);
  OtMatrix converted;
  ConvertMatrixToOx(m, converted, true, context->GetUnitScale());
  OxArraySetMtx(array, static_cast<uint32_t>(step), converted);
}

void OstrelGvOperatorTranslator::Export(Int32 step) {
  ProfileScope scope("virtual void OstrelGvOperatorTranslator::Export(int)", _node);
  AbstractTranslator::Export(step);
  GvNode* node = GetGraphNode();
  RenderContext* context = GetRenderContext();
  if (!_node || !node || !context) return;
  ExportAllParameters(_node, node, step);
  const BaseContainer& data = *node->GetOpContainerInstance();
  const Int32 kind = data.GetInt32(OPERATOR_NODE_KIND);
  if (step == 0) {
    // This is the graph node's own switch, read through GetParameter rather than from the operator
    // container.
    GeData enabled;
    node->GetParameter(DescID(GV_NODE_ENABLE), enabled, DESCFLAGS_GET_NONE);
    OxNodeSetBool(_node, Params().enable, enabled.GetBool());
    const C4DOxOperatorInfo* info = FindOperatorInfo(data);
    if (info && info->hasSelection)
      OxNodeSetStr(_node, Params().selection, OtString(GetSelectionExpression().c_str()));
    if (kind == EntryIds::kSetParameter) {
      std::vector<String> statements;
      std::vector<bool> enables;
      const Int32 count = data.GetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS);
      for (Int32 i = 0; i < count && i < kMaxAssignments; ++i) {
        AppendAssignmentStrings(this, data, i, statements);
        const GeData* enable = data.GetDataPointer(AssignmentBase(i) + ASSIGN_ENABLE);
        // One assignment can append several statements, or none, and each needs a flag. If the
        // first is on and adds two, and the second is off and adds one, the flags become true,
        // true, false. An assignment with no stored switch counts as on.
        enables.resize(statements.size(), enable ? enable->GetBool() : true);
      }
      // Both arrays have the same length and are matched by index. They are set even when empty,
      // so statements from an earlier export do not linger.
      OtArray* texts = OxArrayAllocate(static_cast<uint32_t>(statements.size()), 1, OX_TYPE_STRING);
      OtArray* flags = OxArrayAllocate(static_cast<uint32_t>(enables.size()), 1, OX_TYPE_BOOLEAN);
      for (size_t k = 0; k < statements.size(); ++k) {
        OxArraySetStr(texts, static_cast<uint32_t>(k), C4DStringToOtString(statements[k]));
        OxArraySetBool(flags, static_cast<uint32_t>(k), enables[k]);
      }
      OxNodeSetArray(_node, Params().assignment, texts);
      OxNodeSetArray(_node, Params().enableAssignment, flags);
    } else if (kind == EntryIds::kMaterialx) {
      OxNodeSetStr(_node, Params().look, C4DStringToOtString(data.GetString(OPERATOR_NODE_LOOK)));
    } else if (kind == EntryIds::kIncludeGraph) {
      OxNodeSetStr(_node, Params().target, C4DStringToOtString(data.GetString(OPERATOR_NODE_TARGET)));
    }
    ConnectOperatorInputs();
    if (context->GetExportFlag()) ExportOperatorNodeSettings(this);
  }
  // Outside the step 0 block because the matrix has a value for each motion key.
  if (kind == EntryIds::kSetTransform) ExportTransformMatrix(data, step);
}

// Compares fresh stamps with the stored ones and changes nothing. Only the set-parameter and
// set-transform kinds have stamps; others report no change.
bool OstrelGvOperatorTranslator::LinkStampsChanged() {
  GvNode* node = GetGraphNode();
  RenderContext* context = GetRenderContext();
  if (!node || !context) return false;
  BaseDocument* document = context->GetDocument();
  const BaseContainer& data = *node->GetOpContainerInstance();
  const Int32 kind = data.GetInt32(OPERATOR_NODE_KIND);
  if (kind == EntryIds::kSetParameter) {
    std::vector<Int32> stamps;
    Int32 selection = 0;
    CollectTransformLinkStamps(node, document, stamps, selection);
    // Comparing the vectors covers their length and order too, so an added or removed stamp counts
    // as a change.
    return stamps != assignmentStamps || selection != selectionStamp;
  }
  if (kind == EntryIds::kSetTransform) {
    const Int32 target = Stamp(data.GetLink(OPERATOR_NODE_TARGET_OBJECT, document));
    const Int32 procedural = data.GetInt32(OPERATOR_NODE_SELECTION_TYPE) == kSelectInProcedural
                                 ? Stamp(data.GetLink(OPERATOR_NODE_SELECTION_PROCEDURAL, document))
                                 : 0;
    // For example, a stored target stamp of 5 and a current one of 6 report a change. The
    // procedural counts as 0 outside its selection mode.
    return target != targetStamp || procedural != proceduralStamp;
  }
  return false;
}

// Must gather the stamps exactly as LinkStampsChanged does, or the comparison would report changes
// that did not happen or miss real ones.
void OstrelGvOperatorTranslator::StoreDirtySnapshot() {
  AbstractTranslator::StoreDirtySnapshot();
  GvNode* node = GetGraphNode();
  RenderContext* context = GetRenderContext();
  if (!node || !context) return;
  BaseDocument* document = context->GetDocument();
  const BaseContainer& data = *node->GetOpContainerInstance();
  const Int32 kind = data.GetInt32(OPERATOR_NODE_KIND);
  if (kind == EntryIds::kSetParameter) {
    CollectTransformLinkStamps(node, document, assignmentStamps, selectionStamp);
  } else if (kind == EntryIds::kSetTransform) {
    targetStamp = Stamp(data.GetLink(OPERATOR_NODE_TARGET_OBJECT, document));
    proceduralStamp = data.GetInt32(OPERATOR_NODE_SELECTION_TYPE) == kSelectInProcedural
                          ? Stamp(data.GetLink(OPERATOR_NODE_SELECTION_PROCEDURAL, document))
                          : 0;
  }
}

void OstrelGvOperatorTranslator::ComputeDirtyFlags() {
  AbstractTranslator::ComputeDirtyFlags();
  // Added to the flags the base class has set, never replacing them. A changed link is reported as
  // a matrix change even for a set-parameter operator.
  if (LinkStampsChanged()) _dirtyFlags |= kDirtyMatrix;
}
