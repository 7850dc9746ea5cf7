// Upgrade of operator graph nodes stored by older versions: one cascade of steps, each for
// one operator kind; a node enters at the first step its disk level needs and runs every
// later one.
#include <vector>

#include "c4d_graphview.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/operator/AssignmentEntries.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/operator/OstrelOperatorGvOperator.h"
#include "plugin/util/ids/HashName.h"

namespace {

// An empty text becomes 0 and is never hashed, so callers that need another meaning for "empty"
// must test for it first, as IncludeTargetChoice does.
Int32 TextId(const String& text) { return text.IsEmpty() ? 0 : static_cast<Int32>(HashName(text.GetUtf8().c_str())); }

// The texts of the older string array "set_parameter.assignment".
std::vector<String> LegacyTexts(const BaseContainer& data) {
  std::vector<String> texts;
  const auto* array =
      static_cast<const OstrelArrayData*>(data.GetCustomDataType(OPERATOR_NODE_LEGACY_ASSIGNMENTS, kOstrelArrayDataType));
  // Without the array the result is an empty vector, which callers turn into a count of 0.
  if (array)
    for (const GeData& value : array->values) texts.push_back(value.GetString());
  return texts;
}

// Copies the value to its new id and leaves the old entry in place. A node without the old entry
// keeps what it has.
void MaterialxFile(BaseContainer& data) {
  if (const GeData* old = data.GetDataPointer(OPERATOR_NODE_LEGACY_MATERIALX_FILE))
    data.SetData(OPERATOR_NODE_MATERIALX_FILE, *old);
}

void MaterialxLookChoice(BaseContainer& data) {
  data.SetInt32(OPERATOR_NODE_LOOK_LIST, TextId(data.GetString(OPERATOR_NODE_LOOK)));
}

// Text i becomes entry i, in expression mode and otherwise unchanged: three texts give a count of
// 3 and entries 0 to 2. The old array stays in the container because SetParameterEnables counts it
// again later in the same cascade.
void SetParameterEntries(BaseContainer& data) {
  // Without this test a node that never had the old array would get its count overwritten with 0.
  if (!data.GetDataPointer(OPERATOR_NODE_LEGACY_ASSIGNMENTS)) return;
  const std::vector<String> texts = LegacyTexts(data);
  data.SetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS, static_cast<Int32>(texts.size()));
  for (Int32 i = 0; i < static_cast<Int32>(texts.size()); ++i) {
    data.SetInt32(AssignmentBase(i) + ASSIGN_MODE, kAssignExpression);
    data.SetString(AssignmentBase(i) + ASSIGN_EXPRESSION, texts[static_cast<size_t>(i)]);
  }
}

void IncludeTargetChoice(BaseContainer& data) {
  const String target = data.GetString(OPERATOR_NODE_TARGET);
  data.SetInt32(OPERATOR_NODE_TARGET_LIST, target.IsEmpty() ? kIncludeTargetDefault : TextId(target));
}

// Counts the old array itself because a node stored at level 1000137 enters here, without
// SetParameterEntries having run in this pass.
void SetParameterEnables(BaseContainer& data) {
  if (!data.GetDataPointer(OPERATOR_NODE_LEGACY_ASSIGNMENTS)) return;
  const Int32 count = static_cast<Int32>(LegacyTexts(data).size());
  data.SetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS, count);
  for (Int32 i = 0; i < count; ++i) data.SetBool(AssignmentBase(i) + ASSIGN_ENABLE, true);
}

// Old mode 1 becomes transform mode 1 with an identity transform: no translation or rotation,
// scale 1. Any other value, a missing one included, clears the target link. Both branches set the
// initialized flag, which new nodes start without.
void TransformTarget(BaseContainer& data) {
  if (data.GetInt32(OPERATOR_NODE_LEGACY_TARGET_MODE) == 1) {
    data.SetInt32(OPERATOR_NODE_TRANSFORM_MODE, 1);
    data.SetVector(OPERATOR_NODE_TRANSFORM_TRANSLATE, Vector(0.0));
    data.SetVector(OPERATOR_NODE_TRANSFORM_ROTATE, Vector(0.0));
    data.SetVector(OPERATOR_NODE_TRANSFORM_SCALE, Vector(1.0));
    data.SetInt32(OPERATOR_NODE_TRANSFORM_ORDER, 0);
    data.SetInt32(OPERATOR_NODE_ROTATE_ORDER, 0);
  } else {
    data.SetLink(OPERATOR_NODE_TARGET_OBJECT, nullptr);
  }
  data.SetBool(OPERATOR_NODE_TARGET_INITIALIZED, true);
}

// The cascade: a node enters at the first row whose level test holds and runs every row
// from there on; each row acts only on its kind.
struct UpgradeStep {
  bool (*enters)(Int32 level);
  Int32 kind;
  void (*apply)(BaseContainer& data);
};

// Row order matters, since Read stops at the first match. The rows testing with == are reached
// only after the lower levels have matched an earlier row, so there they act like <=.
const std::vector<UpgradeStep>& UpgradeSteps() {
  static const std::vector<UpgradeStep> rows = {
      {[](Int32 level) { return level <= 1000121; }, EntryIds::kMaterialx, MaterialxFile},
      {[](Int32 level) { return level <= 1000132; }, EntryIds::kMaterialx, MaterialxLookChoice},
      {[](Int32 level) { return level <= 1000135; }, EntryIds::kSetParameter, SetParameterEntries},
      {[](Int32 level) { return level == 1000136; }, EntryIds::kIncludeGraph, IncludeTargetChoice},
      {[](Int32 level) { return level == 1000137; }, EntryIds::kSetParameter, SetParameterEnables},
      {[](Int32 level) { return level <= 1000158; }, EntryIds::kSetTransform, TransformTarget},
  };
  return rows;
}

}  // namespace

Bool OstrelOperatorGvOperator::Read(GeListNode* element, HyperFile* hf, Int32 level) {
  auto* node = static_cast<GvNode*>(element);
  if (node) {
    BaseContainer& data = *node->GetOpContainerInstance();
    const Int32 kind = data.GetInt32(OPERATOR_NODE_KIND);
    const std::vector<UpgradeStep>& steps = UpgradeSteps();
    // Level 1000130 fails the first row, enters at the second and runs through to the last. Level
    // 1000159 matches no row, so first equals the size and nothing is applied.
    size_t first = 0;
    while (first < steps.size() && !steps[first].enters(level)) ++first;
    for (size_t i = first; i < steps.size(); ++i)
      if (steps[i].kind == kind) steps[i].apply(data);
  }
  return OstrelShaderGvOperatorData::Read(element, hf, level);
}
