/*
 * Lets a node refer to a host element and one of its parameters, chosen from a popup menu or typed
 * by name. OBJECT_PARAM holds the choice, while its name and data type are derived from it:
 * Message reacts to changes of the link, the id or the text, and SelectParam rewrites the derived
 * values. Menu and lookup both use BuildParamMenu, so a choice is valid only if the currently
 * linked element offers it.
 */
#include "plugin/shadernodes/OstrelObjectShader.h"

#include <algorithm>

#include "c4d_general.h"
#include "c4d_memory.h"
#include "plugin/shader/EntryParamKeys.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/host/ContainerSearch.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Description data types the node offers as ports and in the parameter menu: colour with
// alpha, string, colour, float, integer, vector.
constexpr Int32 kPortDataTypes[] = {entry_param::kTypeColorA, DTYPE_STRING, DTYPE_COLOR, DTYPE_REAL, DTYPE_LONG, DTYPE_VECTOR};
constexpr Int32 kFirstMenuId = 1000;
// The host's flag that sets a parameter even to its current value.
constexpr DESCFLAGS_SET kForceSet = DESCFLAGS_SET(128);

// A menu entry with a data type fixed here instead of being asked from the element. A null
// displayName leaves the name found in the menu as it is.
struct FixedEntry {
  Int32 id;
  const char* displayName;
  Int32 dataType;
};
// Ids 900091 and 900092 are not offered but are still vectors when chosen.
constexpr FixedEntry kFixedEntries[] = {
    {OBJECT_MENU_GLOBAL_POSITION, "Global Position", kMetreVectorDataType},
    {900091, nullptr, DTYPE_VECTOR},
    {900092, nullptr, DTYPE_VECTOR},
    {OBJECT_MENU_MATRIX, "Global Matrix", DTYPE_MATRIX},
    {OBJECT_MENU_MATRIX_V1, "Global Matrix > v1", DTYPE_VECTOR},
    {OBJECT_MENU_MATRIX_V2, "Global Matrix > v2", DTYPE_VECTOR},
    {OBJECT_MENU_MATRIX_V3, "Global Matrix > v3", DTYPE_VECTOR},
};

const FixedEntry* FindFixed(Int32 id) {
  for (const FixedEntry& entry : kFixedEntries)
    if (entry.id == id) return &entry;
  return nullptr;
}

// Requires a non-null node; the callers check it first.
BaseList2D* Linked(GvNode* node) { return node->GetOpContainerInstance()->GetLink(OBJECT_REF, nullptr); }

bool IsHostObject(const BaseList2D* element) { return element && element->IsInstanceOf(Obase); }

// Returns the first level of the changed id, or 0 when the message is of another type or carries
// no usable id.
Int32 ChangedParameter(Int32 type, void* data) {
  if (type != MSG_DESCRIPTION_POSTSETPARAMETER || !data) return 0;
  const auto* post = static_cast<const DescriptionPostSetValue*>(data);
  return post->descid && post->descid->GetDepth() > 0 ? (*post->descid)[0].id : 0;
}

}  // namespace

NodeData* OstrelObjectShader::Alloc() { return NewObjClear<OstrelObjectShader>(); }
String OstrelObjectShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kObject); }

// Without a link there is nothing to choose from, so the id starts at -1 and the name empty.
void OstrelObjectShader::InitDefaults(GvNode* node) {
  if (node) {
    BaseContainer& data = *node->GetOpContainerInstance();
    data.SetLink(OBJECT_REF, nullptr);
    data.SetInt32(OBJECT_PARAM, -1);
    data.SetString(OBJECT_PARAM_STR, String());
  }
  applyEntryDefaults = false;
  OstrelShaderGvOperatorData::InitDefaults(node);
}

String OstrelObjectShader::GetNodeName(GvNode* node) {
  if (!node) return String();
  // A linked element lends the node its name; without one the generic name is used.
  if (BaseList2D* element = Linked(node)) return element->GetName();
  return OstrelShaderGvOperatorData::GetNodeName(node);
}

void OstrelObjectShader::IsPortParameter(GvNode*, const DescID& id, const BaseContainer&, bool& isPort, Int32& portId) {
  isPort = false;
  portId = id.GetDepth() > 0 ? id[0].id : 0;
  if (id.GetDepth() == 0) return;
  // The data type in the id's first level decides, not the id itself, so a parameter of the linked
  // element qualifies when its type is in kPortDataTypes.
  isPort = std::find(std::begin(kPortDataTypes), std::end(kPortDataTypes), id[0].dtype) != std::end(kPortDataTypes);
}

void OstrelObjectShader::BuildParamMenu(GvNode* node, BaseContainer& menu) {
  BaseList2D* element = node ? Linked(node) : nullptr;
  // Without a link the menu stays empty, and lookups in it find nothing.
  if (!element) return;
  // Position and matrix are offered for scene objects; another linked element, such as a material,
  // gets just the parameters added below.
  if (IsHostObject(element)) {
    menu.SetString(OBJECT_MENU_GLOBAL_POSITION, String("Global Position"));
    BaseContainer matrix;
    matrix.SetString(POPUP_SUBMENU_TITLE, String("Global Matrix"));
    matrix.SetString(OBJECT_MENU_MATRIX, String("matrix"));
    matrix.SetString(OBJECT_MENU_MATRIX_V1, String("v1"));
    matrix.SetString(OBJECT_MENU_MATRIX_V2, String("v2"));
    matrix.SetString(OBJECT_MENU_MATRIX_V3, String("v3"));
    menu.SetContainer(OBJECT_MENU_GLOBAL_MATRIX, matrix);
  }
  Int32 counter = kFirstMenuId;
  FillInputPortsMenu(node, element, menu, counter, nullptr, 0, false);
}

// Derives the name and data type from the id and writes them straight into the container, not
// through SetParameter.
void OstrelObjectShader::SelectParam(GvNode* node, Int32 id) {
  if (!node) return;
  BaseContainer menu;
  BuildParamMenu(node, menu);
  String name = FindStringInContainer(menu, id);
  const FixedEntry* fixed = FindFixed(id);
  // Submenu entries have short names, so "v1" is stored as "Global Matrix > v1". The check for a
  // found name keeps a fixed entry from being named when the menu does not offer it.
  if (fixed && fixed->displayName && id != OBJECT_MENU_GLOBAL_POSITION && name.IsPopulated()) name = String(fixed->displayName);
  BaseContainer& data = *node->GetOpContainerInstance();
  data.SetString(OBJECT_PARAM_STR, name);

  Int32 dataType = 0;
  // An empty name means the id is not available for this element, and the data type is then stored
  // as 0.
  if (name.IsPopulated()) {
    BaseList2D* element = Linked(node);
    // The fixed types count for scene objects only; on other elements the same id is looked up as
    // an ordinary parameter.
    if (IsHostObject(element) && fixed)
      dataType = fixed->dataType;
    else
      dataType = GetParameterDataType(element, id);
  }
  data.SetInt32(OBJECT_PARAM_DATATYPE, dataType);
}

Bool OstrelObjectShader::Message(GeListNode* element, Int32 type, void* data) {
  auto* node = static_cast<GvNode*>(element);
  if (node && type == MSG_DESCRIPTION_COMMAND && data) {
    const DescID& id = static_cast<const DescriptionCommand*>(data)->_descId;
    if (id.GetDepth() > 0 && id[0].id == OBJECT_PARAM_POPUP) {
      BaseContainer menu;
      BuildParamMenu(node, menu);
      const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS);
      // Closing the menu without a choice gives no positive id and changes nothing. Otherwise the
      // name and type follow when the change of OBJECT_PARAM comes back as a message.
      if (chosen > 0) node->SetParameter(DescID(OBJECT_PARAM), GeData(chosen), DESCFLAGS_SET_NONE);
    }
  }
  const Int32 changed = ChangedParameter(type, data);
  if (node && (changed == OBJECT_PARAM || changed == OBJECT_REF)) {
    // A new link checks the old id again, so the name is cleared if the new element has no such
    // entry.
    SelectParam(node, node->GetOpContainerInstance()->GetInt32(OBJECT_PARAM));
  } else if (node && changed == OBJECT_PARAM_STR) {
    BaseContainer menu;
    BuildParamMenu(node, menu);
    const BaseContainer& op = *node->GetOpContainerInstance();
    const Int32 current = op.GetInt32(OBJECT_PARAM);
    // Typed text is matched against the menu's entries, with -1 meaning no match.
    const Int32 found = FindStringEntryId(menu, op.GetString(OBJECT_PARAM_STR));
    if (found == -1) {
      // No such entry: the current choice writes its own name over the typed text.
      node->SetParameter(DescID(OBJECT_PARAM), GeData(current), kForceSet);
    } else if (found != current) {
      // Reached only for a different id; text that names the current choice needs no further
      // change.
      node->SetParameter(DescID(OBJECT_PARAM), GeData(found), DESCFLAGS_SET_NONE);
    }
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}
