/*
 * Carries the editor settings of an operator graph node onto its renderer node as declared user
 * parameters, and reads them back. Export and import share the parameter names above the helpers,
 * and import tests whether a parameter was declared, so that a missing colour, position or
 * selection setting leaves the graph node's value as it was. Objects travel as reference texts
 * that are looked up in the document on import, so they have to be in it by then. Assignment
 * entries are packed into one record text apiece and unpacked by field position. Import takes the
 * node's kind from its container, which therefore has to be set before the call.
 */
#include "plugin/translators/scene/OperatorNodeSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "c4d_graphview.h"
#include "plugin/operator/AssignmentEntries.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/operator/OstrelOperatorGvOperator.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/scene/AssignmentStatements.h"
#include "plugin/translators/scene/OstrelGvOperatorTranslator.h"
#include "plugin/translators/scene/TrackKeys.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/documents/NodeReferences.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

constexpr const char* kNodeCoords = "c4d_node_coords";
constexpr const char* kNodeColor = "c4d_node_color";
constexpr const char* kSelectionType = "c4d_selection_type";
constexpr const char* kSelectionExpr = "c4d_selection_expr";
constexpr const char* kSelectionNodeType = "c4d_selection_node_type";
constexpr const char* kSelectionNodeList = "c4d_selection_nodelist";
constexpr const char* kSelectionProcedural = "c4d_selection_procedural";
constexpr const char* kSelectionProceduralExpr = "c4d_selection_procedural_expr";
constexpr const char* kLinkedNodes = "c4d_linked_nodes";
constexpr const char* kAssignmentsGui = "c4d_assignments_gui";

// The cast relies on the type id asked for; the result is null when the container has no such
// list, which the callers test.
const InExcludeData* ListOf(const BaseContainer& data, Int32 id) {
  return static_cast<const InExcludeData*>(data.GetCustomDataType(id, CUSTOMDATATYPE_INEXCLUDE_LIST));
}

// A null element gives an empty text, which import reads as "no link" and not as a failed lookup.
std::string Reference(BaseList2D* element) { return element ? MakeNodeReference(element) : std::string(); }

// Puts a backslash before the separator and before a backslash itself, so a field may hold both:
// a:b becomes a\:b, and SplitRecordFields turns it back.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The name is a user parameter, so it has to be declared on the node before a value can be set
// under it.
void DeclareString(OtNode* node, const char* name, const std::string& value) {
  OxNodeDeclare(node, OtString(name), "constant STRING");
  OxNodeSetStr(node, OtString(name), OtString(value.c_str()));
}

void DeclareInt(OtNode* node, const char* name, int value) {
  OxNodeDeclare(node, OtString(name), "constant INT");
  OxNodeSetInt(node, OtString(name), value);
}

// Keeps the order of the values, which import relies on: the position of an assignment record is
// its entry number. An empty vector declares an array without elements.
void DeclareStrings(OtNode* node, const char* name, const std::vector<std::string>& values) {
  OxNodeDeclare(node, OtString(name), "constant ARRAY STRING");
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(values.size()), 1, OX_TYPE_STRING);
  for (size_t i = 0; i < values.size(); ++i) OxArraySetStr(array, static_cast<uint32_t>(i), OtString(values[i].c_str()));
  OxNodeSetArray(node, OtString(name), array);
}

// Tells a parameter that was not written from one written as empty or 0, a difference the value
// getters alone would not show.
bool Declared(const OtNode* node, const char* name) { return OxNodeLookUpUserParameter(node, OtString(name)) != nullptr; }

// A null text becomes an empty one, because a std::string must not be built from a null pointer.
std::string NodeString(const OtNode* node, const char* name) {
  const char* text = OxNodeGetStr(node, OtString(name)).c_str();
  return text ? text : "";
}

// A missing array gives an empty vector. An element with a null text still takes its place as an
// empty string, so later elements keep their index.
std::vector<std::string> NodeStrings(const OtNode* node, const char* name) {
  std::vector<std::string> values;
  const OtArray* array = OxNodeGetArray(node, OtString(name));
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) {
    const char* text = OxArrayGetStr(array, i).c_str();
    values.emplace_back(text ? text : "");
  }
  return values;
}

// Text without leading digits reads as 0, which makes a missing field 0 or false.
Int32 ParseInt(const std::string& text) { return static_cast<Int32>(std::strtol(text.c_str(), nullptr, 10)); }
// Numbers are written with a "." whatever the locale; they are read the same way.
Float ParseFloat(const std::string& text) {
  // Stays 0 when the text holds no number, since sscanf then writes nothing.
  Float value = 0.0;
  std::sscanf(text.c_str(), "%lf", &value);
  return value;
}

std::string NodeName(const OtNode* node) {
  const char* name = OxNodeGetName(node).c_str();
  return name ? name : "";
}

}  // namespace

// The position of a field is the whole format, as no names are written. ReadAssignmentRecord
// counts the same fields from 1, mode being 1 and the transform 20, so a field added, removed or
// moved here has to change there too.
std::string MakeAssignmentRecord(const BaseContainer& data, Int32 i) {
  const Int32 b = AssignmentBase(i);
  const auto integer = [&](Int32 offset) { return std::to_string(data.GetInt32(b + offset)); };
  const auto flag = [&](Int32 offset) { return std::string(data.GetBool(b + offset) ? "1" : "0"); };
  const auto number = [&](Int32 offset) { return FixedNumberText(data.GetFloat(b + offset), 6); };
  // A reference may contain the separator, so it is escaped like the texts the user typed.
  const auto link = [&](Int32 offset) { return Escaped(Reference(data.GetLink(b + offset, nullptr))); };
  const Vector color = data.GetVector(b + ASSIGN_COLOR);
  // The Obase filter turns a link to something that is not an object into null, which keeps the
  // cast valid.
  auto* transform = static_cast<BaseObject*>(data.GetLink(b + ASSIGN_TRANSFORM, nullptr, Obase));
  // The colour's parts are joined with ";", so it needs no escaping and stays one field. A missing
  // transform is written as "-" and not as an empty text, because the splitter drops an empty last
  // field.
  const std::vector<std::string> fields = {
      integer(ASSIGN_MODE),
      link(ASSIGN_SHADER),
      flag(ASSIGN_SHADER_USE_INDEX),
      integer(ASSIGN_SHADER_INDEX),
      link(ASSIGN_DISPLACEMENT),
      flag(ASSIGN_DISP_USE_INDEX),
      integer(ASSIGN_DISP_INDEX),
      flag(ASSIGN_DISP_OVERRIDE),
      number(ASSIGN_DISP_HEIGHT),
      number(ASSIGN_DISP_PADDING),
      number(ASSIGN_DISP_ZERO_VALUE),
      flag(ASSIGN_DISP_AUTOBUMP),
      integer(ASSIGN_SUBDIV_TYPE),
      integer(ASSIGN_SUBDIV_ITERATIONS),
      Escaped(data.GetString(b + ASSIGN_PARAMETER).GetUtf8()),
      FixedNumberText(color.x, 6) + ";" + FixedNumberText(color.y, 6) + ";" + FixedNumberText(color.z, 6),
      number(ASSIGN_FLOAT),
      integer(ASSIGN_INTEGER),
      Escaped(data.GetString(b + ASSIGN_EXPRESSION).GetUtf8()),
      transform ? MatrixToString(transform->GetMg()) : std::string("-"),
  };
  std::string record;
  for (size_t k = 0; k < fields.size(); ++k) record += (k ? ":" : "") + fields[k];
  return record;
}

// Starts with one empty field, so there is always a last field to append to. a\:b:c gives "a:b"
// and "c", a::b keeps an empty middle field, and an empty record gives no fields.
std::vector<std::string> SplitRecordFields(const std::string& record) {
  std::vector<std::string> fields(1);
  for (size_t k = 0; k < record.size(); ++k) {
    const char c = record[k];
    // A backslash is an escape only before ":" or another backslash. Elsewhere it is kept as text,
    // and so is one at the very end, so plain records with lone backslashes read unchanged.
    if (c == '\\' && k + 1 < record.size() && (record[k + 1] == ':' || record[k + 1] == '\\')) {
      fields.back() += record[++k];
    } else if (c == ':') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Drops one empty field at most: a:: splits into "a" and two empty fields, and keeps "a" and one
  // of them.
  if (fields.back().empty()) fields.pop_back();
  return fields;
}

namespace {

// How many renderer statements entry i gave on export: an entry may give none (a link the job
// did not translate) or several (subdivision, overridden displacement).
Int32 StatementCountOf(const BaseContainer& data, Int32 i, BaseDocument* document) {
  const Int32 b = AssignmentBase(i);
  // The counts have to agree with what the export of the operator writes, because
  // ReadAssignmentSwitches adds them up to find where an entry's flags begin.
  switch (data.GetInt32(b + ASSIGN_MODE)) {
    case kAssignExpression:
    case kAssignColor:
    case kAssignFloat:
    case kAssignInteger:
    case kAssignTransform: return 1;
    case kAssignShader: return data.GetLink(b + ASSIGN_SHADER, document) ? 1 : 0;
    case kAssignDisplacement:
      // The link gives one statement and the override four, so an entry with both counts 5 and one
      // with neither counts 0.
      return (data.GetLink(b + ASSIGN_DISPLACEMENT, document) ? 1 : 0) + (data.GetBool(b + ASSIGN_DISP_OVERRIDE) ? 4 : 0);
    case kAssignSubdivision: return 2;
    default: return 0;
  }
}

// "enable_assignment" holds one flag per statement, not per entry. When the entries account for
// exactly the flags written, each entry takes the flag of its first statement; otherwise (a file
// whose links no longer resolve) the flags are read by entry index, true past the array's end.
void ReadAssignmentSwitches(OtNode* node, BaseContainer& data, Int32 entryCount, BaseDocument* document) {
  const OtArray* enables = OxNodeGetArray(node, OtString(ParamNames::kEnableAssignment));
  const uint32_t flagCount = enables ? OxArrayGetNumElements(enables) : 0;
  std::vector<Int32> counts(static_cast<size_t>(entryCount));
  uint32_t statements = 0;
  // Resolves links and modes from the container, so the records have to be read into it first.
  for (Int32 i = 0; i < entryCount; ++i) statements += static_cast<uint32_t>(counts[i] = StatementCountOf(data, i, document));
  // Entries giving 1, 2 and 1 statements match an array of 4 flags, and take flags 0, 1 and 3.
  // With 3 flags the totals differ, and the entries take flags 0, 1 and 2.
  const bool byStatement = statements == flagCount;
  uint32_t first = 0;
  for (Int32 i = 0; i < entryCount; ++i) {
    const uint32_t k = byStatement ? first : static_cast<uint32_t>(i);
    // An entry without statements has no flag of its own: the one at this position belongs to a
    // later entry. It is left enabled.
    const bool flagged = k < flagCount && (!byStatement || counts[i] > 0);
    data.SetBool(AssignmentBase(i) + ASSIGN_ENABLE, flagged ? OxArrayGetBool(enables, k) : true);
    first += static_cast<uint32_t>(counts[i]);
  }
}

}  // namespace

// Overwrites the entry's fields in the order MakeAssignmentRecord wrote them. Fields missing from
// a short record set 0, false, an empty text or no link and do not keep the old value; the
// transform is the exception and stays as it was.
void ReadAssignmentRecord(const std::string& record, BaseContainer& data, Int32 i, BaseDocument* document,
                          GvNode* graphNode) {
  const std::vector<std::string> fields = SplitRecordFields(record);
  // Counts from 1, and gives an empty text past the end, so short records need no checks below.
  const auto field = [&fields](size_t n) -> std::string { return n <= fields.size() ? fields[n - 1] : std::string(); };
  const auto link = [&](size_t n) -> BaseList2D* {
    const std::string text = field(n);
    return text.empty() ? nullptr : FindNodeByReference(document, text);
  };
  const Int32 b = AssignmentBase(i);
  data.SetInt32(b + ASSIGN_MODE, ParseInt(field(1)));
  data.SetLink(b + ASSIGN_SHADER, link(2));
  data.SetBool(b + ASSIGN_SHADER_USE_INDEX, ParseInt(field(3)) != 0);
  data.SetInt32(b + ASSIGN_SHADER_INDEX, ParseInt(field(4)));
  data.SetLink(b + ASSIGN_DISPLACEMENT, link(5));
  data.SetBool(b + ASSIGN_DISP_USE_INDEX, ParseInt(field(6)) != 0);
  data.SetInt32(b + ASSIGN_DISP_INDEX, ParseInt(field(7)));
  data.SetBool(b + ASSIGN_DISP_OVERRIDE, ParseInt(field(8)) != 0);
  data.SetFloat(b + ASSIGN_DISP_HEIGHT, ParseFloat(field(9)));
  data.SetFloat(b + ASSIGN_DISP_PADDING, ParseFloat(field(10)));
  data.SetFloat(b + ASSIGN_DISP_ZERO_VALUE, ParseFloat(field(11)));
  data.SetBool(b + ASSIGN_DISP_AUTOBUMP, ParseInt(field(12)) != 0);
  data.SetInt32(b + ASSIGN_SUBDIV_TYPE, ParseInt(field(13)));
  data.SetInt32(b + ASSIGN_SUBDIV_ITERATIONS, ParseInt(field(14)));
  data.SetString(b + ASSIGN_PARAMETER, String(field(15).c_str()));
  // Parts that the text does not supply stay 0.
  double rgb[3] = {0.0, 0.0, 0.0};
  std::sscanf(field(16).c_str(), "%lf;%lf;%lf", &rgb[0], &rgb[1], &rgb[2]);
  data.SetVector(b + ASSIGN_COLOR, Vector(rgb[0], rgb[1], rgb[2]));
  data.SetFloat(b + ASSIGN_FLOAT, ParseFloat(field(17)));
  data.SetInt32(b + ASSIGN_INTEGER, ParseInt(field(18)));
  data.SetString(b + ASSIGN_EXPRESSION, String(field(19).c_str()));
  const std::string matrix = field(20);
  // A record without a transform leaves the entry's link alone and adds no object to the document.
  if (matrix.empty() || matrix == "-" || !document) return;
  // An object already linked is moved and not replaced, so reading a record again does not add a
  // second null.
  auto* target = static_cast<BaseObject*>(data.GetLink(b + ASSIGN_TRANSFORM, nullptr, Obase));
  if (!target) {
    target = BaseObject::Alloc(Onull);
    if (!target) return;
    target->SetName((graphNode ? graphNode->GetName() : String()) + String(" transform"));
    // The document owns the null from here on; the container holds just a link to it.
    document->InsertObject(target, nullptr, nullptr);
    data.SetLink(b + ASSIGN_TRANSFORM, target);
  }
  // Global on both sides: export took GetMg, so the parent of an existing target does not change
  // where it ends up.
  target->SetMg(ParseMatrix(matrix));
}

// Writes the settings shared by the operator kinds first, then the part that belongs to the node's
// kind. Nothing is written unless graph node, renderer node and context are all there.
void ExportOperatorNodeSettings(OstrelGvOperatorTranslator* translator) {
  GvNode* graphNode = translator ? translator->GetGraphNode() : nullptr;
  OtNode* node = translator ? translator->GetNode() : nullptr;
  RenderContext* context = translator ? translator->GetRenderContext() : nullptr;
  if (!graphNode || !node || !context) return;
  BaseDocument* document = context->GetDocument();
  const BaseContainer& data = *graphNode->GetOpContainerInstance();

  Int32 x = 0, y = 0, right = 0, bottom = 0;
  GetGraphNodeBounds(graphNode, x, y, right, bottom);
  DeclareString(node, kNodeCoords,
                std::to_string(x) + ";" + std::to_string(y) + ";" + std::to_string(right) + ";" + std::to_string(bottom));
  GeData color;
  // The colour belongs to the graph node itself, so it is read as a node parameter, unlike the
  // settings below, which come from the operator's container.
  graphNode->GetParameter(DescID(GV_NODE_COLOR), color, DESCFLAGS_GET_NONE);
  const Vector rgb = color.GetVector();
  OxNodeDeclare(node, OtString(kNodeColor), "constant RGB");
  OxNodeSetRGB(node, OtString(kNodeColor), static_cast<float>(rgb.x), static_cast<float>(rgb.y), static_cast<float>(rgb.z));
  DeclareInt(node, kSelectionType, data.GetInt32(OPERATOR_NODE_SELECTION_TYPE));
  DeclareString(node, kSelectionExpr, data.GetString(OPERATOR_NODE_SELECTION_EXPR).GetUtf8());
  DeclareInt(node, kSelectionNodeType, data.GetInt32(OPERATOR_NODE_SELECTION_NODE_TYPE));
  // An empty list is not declared, so import does not touch the graph node's list for it.
  if (const InExcludeData* list = ListOf(data, OPERATOR_NODE_SELECTION_NODE_LIST); list && list->GetObjectCount() > 0) {
    std::vector<std::string> entries;
    // An element is the reference, a bar and the list flags, such as name|1. An object that no
    // longer resolves gives |1, which import skips without a warning.
    for (Int32 i = 0; i < list->GetObjectCount(); ++i)
      entries.push_back(Reference(list->ObjectFromIndex(document, i)) + "|" + std::to_string(list->GetFlags(i)));
    DeclareStrings(node, kSelectionNodeList, entries);
  }
  DeclareString(node, kSelectionProcedural, Reference(data.GetLink(OPERATOR_NODE_SELECTION_PROCEDURAL, document)));
  DeclareString(node, kSelectionProceduralExpr, data.GetString(OPERATOR_NODE_SELECTION_PROCEDURAL_EXPR).GetUtf8());
  if (const InExcludeData* list = ListOf(data, OPERATOR_NODE_LINKED_NODES); list && list->GetObjectCount() > 0) {
    std::vector<std::string> entries;
    for (Int32 i = 0; i < list->GetObjectCount(); ++i) entries.push_back(Reference(list->ObjectFromIndex(document, i)));
    DeclareStrings(node, kLinkedNodes, entries);
  }
  const Int32 kind = data.GetInt32(OPERATOR_NODE_KIND);
  if (kind == EntryIds::kSetParameter) {
    std::vector<std::string> records;
    const Int32 count = data.GetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS);
    // Entry ids are computed from the index, so the loop must not pass the last entry of the
    // layout even if the stored count does.
    for (Int32 i = 0; i < count && i < kMaxAssignments; ++i) records.push_back(MakeAssignmentRecord(data, i));
    DeclareStrings(node, kAssignmentsGui, records);
  } else if (kind == EntryIds::kSetTransform) {
    if (auto* target = static_cast<BaseObject*>(data.GetLink(OPERATOR_NODE_TARGET_OBJECT, document, Obase)))
      ExportTargetTracks(target, node);
  }
}

// Restores the selection parts first, then decides whether the selection can be kept, and ends
// with what depends on the node's kind. The scale is used for the transform matrix alone.
void ImportOperatorNodeSettings(OtNode* node, GvNode* graphNode, BaseDocument* document, Float unitScale) {
  if (!node || !graphNode) return;
  BaseContainer& data = *graphNode->GetOpContainerInstance();
  const std::string nodeName = NodeName(node);
  if (Declared(node, kNodeCoords)) {
    int x = 0, y = 0, right = 0, bottom = 0;
    // Four numbers have to be read, otherwise the node keeps its place.
    if (std::sscanf(NodeString(node, kNodeCoords).c_str(), "%d;%d;%d;%d", &x, &y, &right, &bottom) == 4)
      SetGraphNodeBounds(graphNode, x, y, right, bottom);
  }
  if (Declared(node, kNodeColor)) {
    const OtRGB rgb = OxNodeGetRGB(node, OtString(kNodeColor));
    graphNode->SetParameter(DescID(GV_NODE_COLOR), GeData(Vector(rgb.r, rgb.g, rgb.b)), DESCFLAGS_SET_NONE);
  }
  if (Declared(node, kSelectionType)) data.SetInt32(OPERATOR_NODE_SELECTION_TYPE, OxNodeGetInt(node, OtString(kSelectionType)));
  if (Declared(node, kSelectionExpr)) data.SetString(OPERATOR_NODE_SELECTION_EXPR, String(NodeString(node, kSelectionExpr).c_str()));
  if (Declared(node, kSelectionNodeType))
    data.SetInt32(OPERATOR_NODE_SELECTION_NODE_TYPE, OxNodeGetInt(node, OtString(kSelectionNodeType)));
  // Collects lookups that failed in the node list and in the procedural link; both are judged
  // together once the selection has been read.
  bool failed = false;
  if (Declared(node, kSelectionNodeList)) {
    InExcludeData list;
    for (const std::string& element : NodeStrings(node, kSelectionNodeList)) {
      if (element.empty()) continue;
      // The flags follow the last bar: a bar inside an element's name stays in its reference.
      const size_t bar = element.rfind('|');
      // a|b|3 gives the reference a|b with flags 3. An element without a bar is a reference as a
      // whole, with flags 0.
      const std::string reference = bar == std::string::npos ? element : element.substr(0, bar);
      const Int32 flags = bar == std::string::npos ? 0 : static_cast<Int32>(std::strtoul(element.c_str() + bar + 1, nullptr, 10));
      if (BaseList2D* found = FindNodeByReference(document, reference)) {
        list.InsertObject(found, flags);
      } else if (!reference.empty()) {
        LogWarning("'%s' operator selection node list: '%s' node not found", nodeName.c_str(), reference.c_str());
        failed = true;
      }
    }
    // Replaces the list with the objects that were found, in their stored order.
    data.SetData(OPERATOR_NODE_SELECTION_NODE_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  }
  if (Declared(node, kSelectionProcedural)) {
    const std::string text = NodeString(node, kSelectionProcedural);
    BaseList2D* found = text.empty() ? nullptr : FindNodeByReference(document, text);
    // Set even when nothing was found, which clears a link the node had before.
    data.SetLink(OPERATOR_NODE_SELECTION_PROCEDURAL, found);
    if (!found && !text.empty()) {
      LogWarning("'%s' operator selection: '%s' procedural object not found", nodeName.c_str(), text.c_str());
      failed = true;
    }
  }
  if (Declared(node, kSelectionProceduralExpr))
    data.SetString(OPERATOR_NODE_SELECTION_PROCEDURAL_EXPR, String(NodeString(node, kSelectionProceduralExpr).c_str()));
  // A selection with unresolved objects would cover something else than the exported one. The
  // renderer node's own selection text still names what it covered, so the node falls back to that
  // text and to type 0, the expression.
  if (failed && data.GetInt32(OPERATOR_NODE_SELECTION_TYPE) != 0) {
    LogWarning("'%s' operator: change selection type to 'expression' because of the previous errors", nodeName.c_str());
    data.SetInt32(OPERATOR_NODE_SELECTION_TYPE, 0);
    data.SetString(OPERATOR_NODE_SELECTION_EXPR, String(NodeString(node, ParamNames::kSelection).c_str()));
  }
  if (Declared(node, kLinkedNodes)) {
    InExcludeData list;
    // A linked node that is not found is left out silently and does not affect the selection
    // fallback.
    for (const std::string& reference : NodeStrings(node, kLinkedNodes))
      if (BaseList2D* found = reference.empty() ? nullptr : FindNodeByReference(document, reference))
        list.InsertObject(found, 0);
    data.SetData(OPERATOR_NODE_LINKED_NODES, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  }
  const Int32 kind = data.GetInt32(OPERATOR_NODE_KIND);
  if (kind == EntryIds::kSetParameter) {
    // Without the parameter the list is empty, and the node ends up with no entries.
    const std::vector<std::string> records = Declared(node, kAssignmentsGui) ? NodeStrings(node, kAssignmentsGui)
                                                                            : std::vector<std::string>();
    data.SetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS, static_cast<Int32>(records.size()));
    // Entry ids stop at the layout's last entry: a record past it would land on other settings.
    const size_t entryCount = std::min(records.size(), static_cast<size_t>(kMaxAssignments));
    for (size_t i = 0; i < entryCount; ++i)
      ReadAssignmentRecord(records[i], data, static_cast<Int32>(i), document, graphNode);
    // Comes after the records, since the statement counts depend on the modes and links they set.
    ReadAssignmentSwitches(node, data, static_cast<Int32>(entryCount), document);
  } else if (kind == EntryIds::kSetTransform) {
    auto* target = static_cast<BaseObject*>(data.GetLink(OPERATOR_NODE_TARGET_OBJECT, document, Obase));
    if (!target) {
      // The new null is reached through the node's link, so the link is read again afterwards, and
      // may still be empty if none was made.
      CreateTransformTargetNull(graphNode);
      data.SetBool(OPERATOR_NODE_TARGET_INITIALIZED, true);
      target = static_cast<BaseObject*>(data.GetLink(OPERATOR_NODE_TARGET_OBJECT, document, Obase));
    }
    if (!target) return;
    // The first matrix gives the resting position; without one the target keeps its own. The
    // tracks are imported afterwards in either case.
    if (const OtArray* matrix = OxNodeGetArray(node, OtString(ParamNames::kMatrix)); matrix && OxArrayGetNumElements(matrix) > 0) {
      Matrix m;
      ConvertMatrixToC4D(OxArrayGetMtx(matrix, 0), m, true, unitScale);
      target->SetMg(m);
    }
    ImportTargetTracks(target, node);
  }
}
