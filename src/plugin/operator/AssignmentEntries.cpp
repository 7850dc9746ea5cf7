/*
 * Turns the numbered assignment entries of a flat container into description groups and answers
 * questions about them from that container. A table maps a Mode to its items; the description
 * builder adds only the rows of the entry's current Mode, so a change of Mode changes what is
 * shown without erasing the other values. Building also writes missing defaults, so it has to run
 * before code that counts on them. The enabling test and the link collection use the same id
 * arithmetic and leave the container untouched.
 */
#include "plugin/operator/AssignmentEntries.h"

#include <algorithm>
#include <string>

#include "c4d_graphview.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/util/ids/HostElementIds.h"

namespace {

constexpr Float kDefaultHeight = 100.0;
constexpr Int32 kDefaultIterations = 1;

// One item of an entry: its offset, label, type and the settings beyond the type's defaults.
struct ItemRow {
  Int32 offset;
  const char* label;
  Int32 type;
  void (*settings)(BaseContainer& bc);
};

// Fills the settings column for plain items: AddItem calls the pointer without a null test, so a
// row must name a function.
void NoSettings(BaseContainer&) {}
void AcceptMaterials(BaseContainer& bc) {
  BaseContainer accept;
  accept.SetBool(Mbase, true);
  bc.SetContainer(DESC_ACCEPT, accept);
}
void AcceptObjects(BaseContainer& bc) {
  BaseContainer accept;
  accept.SetBool(Obase, true);
  bc.SetContainer(DESC_ACCEPT, accept);
}
// Only the lower bound is a hard limit: the slider ends at 10, but a larger index such as 25 can
// still be typed.
void IndexSlider(BaseContainer& bc) {
  bc.SetInt32(DESC_MIN, 0);
  bc.SetInt32(DESC_MAXSLIDER, 10);
  bc.SetInt32(DESC_CUSTOMGUI, kIntegerSliderGuiId);
}
void HeightSettings(BaseContainer& bc) {
  bc.SetFloat(DESC_MIN, 0.0);
  bc.SetInt32(DESC_UNIT, DESC_UNIT_METER);
}
// The keys are the stored values, and 0 is the one IsAssignmentParameterEnabled tests to disable
// Iterations, so renumbering them would break that rule.
void SubdivTypeCycle(BaseContainer& bc) {
  BaseContainer cycle;
  cycle.SetString(0, String("none"));
  cycle.SetString(1, String("catclark"));
  cycle.SetString(2, String("linear"));
  bc.SetContainer(DESC_CYCLE, cycle);
}
void IterationsSlider(BaseContainer& bc) {
  IndexSlider(bc);
  bc.SetInt32(DESC_MAX, 100);
}
void FloatValueSlider(BaseContainer& bc) {
  bc.SetFloat(DESC_STEP, 0.01);
  bc.SetFloat(DESC_MIN, -1e18);
  bc.SetFloat(DESC_MAX, 1e18);
  bc.SetFloat(DESC_MINSLIDER, 0.0);
  bc.SetFloat(DESC_MAXSLIDER, 100.0);
  bc.SetInt32(DESC_CUSTOMGUI, kFloatSliderGuiId);
}
void IntegerValueSlider(BaseContainer& bc) {
  bc.SetInt32(DESC_MIN, -2147483647 - 1);
  bc.SetInt32(DESC_MAX, 2147483646);
  bc.SetInt32(DESC_MINSLIDER, 0);
  bc.SetInt32(DESC_MAXSLIDER, 100);
  bc.SetInt32(DESC_CUSTOMGUI, kIntegerSliderGuiId);
}

// The items of each Mode, in description order.
struct ModeItems {
  Int32 mode;
  std::vector<ItemRow> items;
};

// Built on the first call and shared afterwards. The Color, Float and Integer rows share the
// Parameter offset, so a typed parameter name survives a switch between them, while their values
// have separate offsets and do not overwrite one another.
const std::vector<ModeItems>& ModeTable() {
  static const std::vector<ModeItems> rows = {
      {kAssignExpression, {{ASSIGN_EXPRESSION, "Expression", DTYPE_STRING, NoSettings}}},
      {kAssignShader,
       {{ASSIGN_SHADER, "Shader", DTYPE_BASELISTLINK, AcceptMaterials},
        {ASSIGN_SHADER_USE_INDEX, "Use Index", DTYPE_BOOL, NoSettings},
        {ASSIGN_SHADER_INDEX, "Index", DTYPE_LONG, IndexSlider}}},
      {kAssignColor,
       {{ASSIGN_PARAMETER, "Parameter", DTYPE_STRING, NoSettings}, {ASSIGN_COLOR, "Value", DTYPE_COLOR, NoSettings}}},
      {kAssignFloat,
       {{ASSIGN_PARAMETER, "Parameter", DTYPE_STRING, NoSettings}, {ASSIGN_FLOAT, "Value", DTYPE_REAL, FloatValueSlider}}},
      {kAssignInteger,
       {{ASSIGN_PARAMETER, "Parameter", DTYPE_STRING, NoSettings},
        {ASSIGN_INTEGER, "Value", DTYPE_LONG, IntegerValueSlider}}},
      {kAssignDisplacement,
       {{ASSIGN_DISPLACEMENT, "Displacement", DTYPE_BASELISTLINK, AcceptMaterials},
        {ASSIGN_DISP_USE_INDEX, "Use Index", DTYPE_BOOL, NoSettings},
        {ASSIGN_DISP_INDEX, "Index", DTYPE_LONG, IndexSlider},
        {ASSIGN_DISP_OVERRIDE, "Override displacement parameters", DTYPE_BOOL, NoSettings},
        {ASSIGN_DISP_HEIGHT, "Height", DTYPE_REAL, HeightSettings},
        {ASSIGN_DISP_PADDING, "Bounds padding", DTYPE_REAL, NoSettings},
        {ASSIGN_DISP_ZERO_VALUE, "Scalar zero value", DTYPE_REAL, NoSettings},
        {ASSIGN_DISP_AUTOBUMP, "Auto bump", DTYPE_BOOL, NoSettings}}},
      {kAssignSubdivision,
       {{ASSIGN_SUBDIV_TYPE, "Type", DTYPE_LONG, SubdivTypeCycle},
        {ASSIGN_SUBDIV_ITERATIONS, "Iterations", DTYPE_LONG, IterationsSlider}}},
      {kAssignTransform, {{ASSIGN_TRANSFORM, "Transform", DTYPE_BASELISTLINK, AcceptObjects}}},
  };
  return rows;
}

// The Mode choice in menu order.
BaseContainer ModeCycle() {
  // The keys are the stored AssignmentMode values and the order of insertion is the menu order, so
  // 7 (Transform) can stand third without changing stored entries.
  BaseContainer cycle;
  cycle.SetString(kAssignExpression, String("Expression"));
  cycle.SetString(kAssignShader, String("Shader"));
  cycle.SetString(kAssignTransform, String("Transform"));
  cycle.SetString(kAssignDisplacement, String("Displacement"));
  cycle.SetString(kAssignSubdivision, String("Subdivision"));
  cycle.SetString(kAssignColor, String("Color parameter"));
  cycle.SetString(kAssignFloat, String("Float parameter"));
  cycle.SetString(kAssignInteger, String("Integer parameter"));
  return cycle;
}

void AddItem(Description* description, Int32 id, const char* label, Int32 type, void (*settings)(BaseContainer&),
             const DescID& group) {
  BaseContainer bc = GetCustomDataTypeDefault(type);
  bc.SetString(DESC_NAME, String(label));
  // Runs after the type's defaults are in place, so that a row's settings override them.
  settings(bc);
  description->SetParameter(DescID(DescLevel(id, type, 0)), bc, group);
}

}  // namespace

void AddAssignmentDescription(BaseContainer& container, Description* description, Int32 i, const DescID& group) {
  if (!description) return;
  const Int32 base = AssignmentBase(i);
  BaseContainer mode = GetCustomDataTypeDefault(DTYPE_LONG);
  mode.SetString(DESC_NAME, String("Mode"));
  mode.SetContainer(DESC_CYCLE, ModeCycle());
  description->SetParameter(DescID(DescLevel(base + ASSIGN_MODE, DTYPE_LONG, 0)), mode, group);

  // A missing Mode reads as 0, so a new entry shows the Expression item. For entry 2 with Mode 6
  // the base is 10200 and the items become 10219 (Type) and 10220 (Iterations); a value without a
  // row leaves just the Mode item.
  const Int32 current = container.GetInt32(base + ASSIGN_MODE);
  for (const ModeItems& row : ModeTable()) {
    if (row.mode != current) continue;
    for (const ItemRow& item : row.items) {
      AddItem(description, base + item.offset, item.label, item.type, item.settings, group);
      // Only a missing value gets its default: a value the user set (even 0) stays.
      if (item.offset == ASSIGN_DISP_HEIGHT && !container.GetDataPointer(base + ASSIGN_DISP_HEIGHT))
        container.SetFloat(base + ASSIGN_DISP_HEIGHT, kDefaultHeight);
      if (item.offset == ASSIGN_SUBDIV_ITERATIONS && !container.GetDataPointer(base + ASSIGN_SUBDIV_ITERATIONS))
        container.SetInt32(base + ASSIGN_SUBDIV_ITERATIONS, kDefaultIterations);
    }
  }
}

void AddAssignmentGroups(GvNode* node, Description* description) {
  if (!node || !description) return;
  BaseContainer& container = *node->GetOpContainerInstance();
  // The cap keeps the last entry at base 19900; a zero or negative count adds no groups.
  const Int32 count = std::min(container.GetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS), kMaxAssignments);
  const DescID parent(DescLevel(OPERATOR_NODE_ENTRIES_GROUP, DTYPE_GROUP, 0));
  for (Int32 i = 0; i < count; ++i) {
    const Int32 base = AssignmentBase(i);
    BaseContainer group = GetCustomDataTypeDefault(DTYPE_GROUP);
    group.SetString(DESC_NAME, String(("Assignment " + std::to_string(i + 1)).c_str()));
    group.SetBool(DESC_DEFAULT, true);
    // The group takes the entry's base id itself, which is free because the field offsets start at
    // 2.
    const DescID groupId(DescLevel(base, DTYPE_GROUP, 0));
    description->SetParameter(groupId, group, parent);
    AddItem(description, base + ASSIGN_ENABLE, "Enable", DTYPE_BOOL, NoSettings, groupId);
    // Has to be stored, not just shown: GetBool reads a missing switch as false, which would
    // disable the entry's other items.
    if (!container.GetDataPointer(base + ASSIGN_ENABLE)) container.SetBool(base + ASSIGN_ENABLE, true);
    AddAssignmentDescription(container, description, i, groupId);
  }
}

bool IsAssignmentParameterEnabled(const BaseContainer& container, Int32 id) {
  // Works because the first id, 10000, is a multiple of the stride: 10320 gives offset 20 and base
  // 10300.
  const Int32 k = id % kAssignmentStride;
  const Int32 base = id - k;
  // Answered before the switch's value is read; otherwise an entry turned off could not be turned
  // on again.
  if (k == ASSIGN_ENABLE) return true;
  if (!container.GetBool(base + ASSIGN_ENABLE)) return false;
  switch (k) {
    case ASSIGN_SHADER_INDEX: return container.GetBool(base + ASSIGN_SHADER_USE_INDEX);
    case ASSIGN_DISP_INDEX: return container.GetBool(base + ASSIGN_DISP_USE_INDEX);
    case ASSIGN_DISP_HEIGHT:
    case ASSIGN_DISP_PADDING:
    case ASSIGN_DISP_ZERO_VALUE:
    case ASSIGN_DISP_AUTOBUMP: return container.GetBool(base + ASSIGN_DISP_OVERRIDE);
    case ASSIGN_SUBDIV_ITERATIONS: return container.GetInt32(base + ASSIGN_SUBDIV_TYPE) != 0;
    default: return true;
  }
}

void CollectAssignmentLinks(BaseDocument* document, const BaseContainer& container, Int32 i,
                            std::vector<BaseList2D*>& links) {
  const Int32 base = AssignmentBase(i);
  Int32 linkId = 0;
  // The Mode decides which link counts, so a shader left over from an earlier Mode is ignored.
  // Transform links an object, not a material, and adds nothing.
  switch (container.GetInt32(base + ASSIGN_MODE)) {
    case kAssignShader: linkId = base + ASSIGN_SHADER; break;
    case kAssignDisplacement: linkId = base + ASSIGN_DISPLACEMENT; break;
    default: return;
  }
  BaseList2D* linked = container.GetLink(linkId, document);
  // The list may already hold links of other entries; the search keeps a material shared by two
  // entries from appearing twice.
  if (linked && std::find(links.begin(), links.end(), linked) == links.end()) links.push_back(linked);
}
