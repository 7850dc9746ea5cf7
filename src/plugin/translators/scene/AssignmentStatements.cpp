/*
 * Turns one assignment entry of an operator's settings into text statements at the end of the
 * caller's list. The entry index becomes a base id, the fields of the entry are read at offsets
 * from it, and the mode stored there picks the branch that builds the text. Branches that name a
 * node go from the linked element through its translator to the renderer node, so those
 * translators must already have their nodes. Numbers are formatted by the two text functions,
 * which the host's locale does not affect. The matrix lookup also works by itself, without a
 * translator.
 */
#include "plugin/translators/scene/AssignmentStatements.h"

#include <charconv>

#include "plugin/operator/AssignmentEntries.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/AbstractMaterialTranslator.h"
#include "plugin/util/documents/DocumentCounterparts.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

// Values of the operator's selection type that decide which link serves as the reference frame of
// a Transform entry.
constexpr Int32 kSelectionExpression = 0;
constexpr Int32 kSelectionProcedural = 3;

// A std::string must not be built from a null pointer, so a missing name becomes an empty one.
std::string NodeName(const OtNode* node) {
  const char* name = OxNodeGetName(node).c_str();
  return name ? name : "";
}

// The renderer node of the element's translator in the job; null when any step is missing.
OtNode* LinkedNode(RenderContext* context, BaseList2D* element) {
  AbstractTranslator* translator = element ? context->FindTranslator(element) : nullptr;
  return translator ? translator->GetNode() : nullptr;
}

// With the index on, name "shader", index 2 and a node called "red" give shader[2] = 'red'; with
// it off, shader = 'red'. Both callers test the node for null first.
std::string IndexedTarget(const char* name, bool useIndex, Int32 index, const OtNode* node) {
  std::string text = name;
  if (useIndex) text += "[" + std::to_string(index) + "]";
  return text + " = '" + NodeName(node) + "'";
}

// The colour (1, 0.5, 0) becomes "(1.0000, 0.5000, 0.0000)".
std::string ColorText(const Vector& color) {
  return "(" + FixedNumberText(color.x, 4) + ", " + FixedNumberText(color.y, 4) + ", " + FixedNumberText(color.z, 4) +
         ")";
}

// Writes the 16 numbers row by row with single spaces between them. The brackets are added by the
// caller.
std::string MatrixText(const OtMatrix& m) {
  std::string text;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      if (!text.empty()) text += ' ';
      text += FixedNumberText(m[row][column], 4);
    }
  return text;
}

void Append(std::vector<String>& statements, const std::string& text) { statements.emplace_back(text.c_str()); }

}  // namespace

// Gives the fewest digits that read back as the same double, without an exponent: 1e-7 becomes
// "0.0000001". A text longer than the 64 characters of the buffer comes back as "0".
std::string PlainNumberText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

std::string FixedNumberText(double value, int decimals) {
  // The largest double has 309 digits before the point, so with a sign, the point and the 4
  // decimals used here it takes 315 characters and still fits.
  char buffer[384];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

// Every early exit returns the identity matrix. With a reference, the result is the target as seen
// from it: for an unrotated, unscaled reference at x = 100 and a target at x = 150, the offset is
// 50.
Matrix GetTargetMatrix(const BaseContainer* container, Int32 id, BaseObject* reference, BaseDocument* document) {
  if (!container) return Matrix();
  auto* target = static_cast<BaseObject*>(container->GetLink(id, nullptr, Obase));
  // The counterpart replaces the linked object only when one is found; otherwise the linked object
  // itself is used.
  if (document && target)
    if (BaseObject* counterpart = FindCorrespondingObject(document, target)) target = counterpart;
  if (!target) return Matrix();
  // A temporary object that is never put into a document. It belongs to this function, so the
  // matrix is copied out before it is freed.
  BaseObject* null = BaseObject::Alloc(Onull);
  if (!null) return Matrix();
  null->SetMg(reference ? InvertMatrix(reference->GetMg()) * target->GetMg() : target->GetMg());
  null->SetRotationOrder(ROTATIONORDER_YXZGLOBAL);
  const Matrix result = null->GetMg();
  BaseObject::Free(null);
  return result;
}

// Only appends, so statements of earlier entries stay in place. Nothing is added without a
// translator or its context.
void AppendAssignmentStrings(AbstractTranslator* translator, const BaseContainer& container, Int32 i,
                             std::vector<String>& statements) {
  RenderContext* context = translator ? translator->GetRenderContext() : nullptr;
  if (!context) return;
  BaseDocument* document = context->GetDocument();
  const Int32 b = AssignmentBase(i);
  switch (container.GetInt32(b + ASSIGN_MODE)) {
    // The user's text goes in as typed, without any check or formatting.
    case kAssignExpression: statements.push_back(container.GetString(b + ASSIGN_EXPRESSION)); break;
    case kAssignShader:
      // A link whose element has no translator or node adds no statement.
      if (const OtNode* node = LinkedNode(context, container.GetLink(b + ASSIGN_SHADER, document)))
        Append(statements, IndexedTarget("shader", container.GetBool(b + ASSIGN_SHADER_USE_INDEX),
                                         container.GetInt32(b + ASSIGN_SHADER_INDEX), node));
      break;
    case kAssignColor: {
      // The colour goes through the colour manager with this translator's profile mode before it
      // is written as text.
      const Vector color = context->GetColorManager().ConvertVector(container.GetVector(b + ASSIGN_COLOR),
                                                                    translator->GetProfileConversionMode(), true);
      Append(statements, container.GetString(b + ASSIGN_PARAMETER).GetUtf8() + " = " + ColorText(color));
      break;
    }
    case kAssignFloat:
      Append(statements, container.GetString(b + ASSIGN_PARAMETER).GetUtf8() + " = " +
                             PlainNumberText(container.GetFloat(b + ASSIGN_FLOAT)));
      break;
    case kAssignInteger:
      Append(statements, container.GetString(b + ASSIGN_PARAMETER).GetUtf8() + " = " +
                             std::to_string(container.GetInt32(b + ASSIGN_INTEGER)));
      break;
    case kAssignDisplacement: {
      // This link holds a material, not a shader, so the node is reached through the material's
      // translator and its root shader translator.
      BaseList2D* material = container.GetLink(b + ASSIGN_DISPLACEMENT, document);
      AbstractMaterialTranslator* materialTranslator = material ? FindMaterialTranslator(context, material) : nullptr;
      AbstractTranslator* displacement = materialTranslator ? materialTranslator->GetRootShaderTranslator() : nullptr;
      if (const OtNode* node = displacement ? displacement->GetNode() : nullptr)
        Append(statements, IndexedTarget("disp_map", container.GetBool(b + ASSIGN_DISP_USE_INDEX),
                                         container.GetInt32(b + ASSIGN_DISP_INDEX), node));
      // The map statement above does not depend on this switch; the four value statements below
      // are written only when it is on.
      if (!container.GetBool(b + ASSIGN_DISP_OVERRIDE)) break;
      // The height is a length and takes the unit scale: a height of 2 at scale 0.5 gives
      // "disp_height = 1".
      Append(statements, "disp_height = " +
                             PlainNumberText(container.GetFloat(b + ASSIGN_DISP_HEIGHT) * context->GetUnitScale()));
      Append(statements, "disp_padding = " + PlainNumberText(container.GetFloat(b + ASSIGN_DISP_PADDING)));
      Append(statements, "disp_zero_value = " + PlainNumberText(container.GetFloat(b + ASSIGN_DISP_ZERO_VALUE)));
      Append(statements, std::string("disp_autobump = ") + (container.GetBool(b + ASSIGN_DISP_AUTOBUMP) ? "True" : "False"));
      break;
    }
    case kAssignSubdivision: {
      static const char* const kTypes[] = {"subdiv_type = 'none'", "subdiv_type = 'catclark'", "subdiv_type = 'linear'"};
      const Int32 type = container.GetInt32(b + ASSIGN_SUBDIV_TYPE);
      // A type outside 0 to 2 must not index the table; it appends an empty statement instead.
      Append(statements, type >= 0 && type <= 2 ? kTypes[type] : "");
      Append(statements, "subdiv_iterations = " + std::to_string(container.GetInt32(b + ASSIGN_SUBDIV_ITERATIONS)));
      break;
    }
    case kAssignTransform: {
      // Read without the entry's base id, so the selection type and both reference links are
      // shared by all entries of the operator.
      const Int32 selectionType = container.GetInt32(OPERATOR_NODE_SELECTION_TYPE);
      // Type 3 takes the procedural link and type 0 the transform reference. Other types have no
      // reference, which leaves the target's global matrix.
      BaseList2D* reference = selectionType == kSelectionProcedural
                                  ? container.GetLink(OPERATOR_NODE_SELECTION_PROCEDURAL, document)
                                  : selectionType == kSelectionExpression
                                        ? container.GetLink(OPERATOR_NODE_TRANSFORM_REFERENCE, document)
                                        : nullptr;
      // The target through its raw link, not looked up in the job's document.
      const Matrix m = GetTargetMatrix(&container, b + ASSIGN_TRANSFORM,
                                       reference && reference->IsInstanceOf(Obase) ? static_cast<BaseObject*>(reference)
                                                                                   : nullptr,
                                       nullptr);
      OtMatrix converted;
      ConvertMatrixToOx(m, converted, true, context->GetUnitScale());
      // The 16 numbers form a single row inside the double brackets: "matrix = [[1.0000 0.0000
      // ...]]".
      Append(statements, "matrix = [[" + MatrixText(converted) + "]]");
      break;
    }
    // An unknown mode leaves the list unchanged.
    default: break;
  }
}
