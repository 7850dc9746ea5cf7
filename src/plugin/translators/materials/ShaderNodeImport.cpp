/*
 * Makes one host shader node from one renderer node and fills it in layers: the generic parameter
 * copy, then a step for entries whose host form differs, then the "c4d_" user parameters. The type
 * id, a hash of the entry name, picks the host node, the special step and the table rows that
 * apply. Graph-view targets also take their editor box and colour here, and OSL nodes need their
 * code set before their parameters. Links are left to the callers, which first put the nodes in a
 * repeatable order with the sort at the end.
 */
#include "plugin/translators/materials/ShaderNodeImport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/shader/osl/OSLTranslatorUtil.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/EntryParamKeys.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/ShaderEntryLookup.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/translators/shaders/AbstractShaderTranslator.h"
#include "plugin/translators/shaders/NoiseShaderTranslator.h"
#include "plugin/translators/shaders/RampCurves.h"
#include "plugin/translators/materials/ShaderNodeParameterImport.h"
#include "plugin/translators/framework/TranslatorParamImport.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Host data types of user parameters.
using namespace entry_param;

// Hash of the node's entry name, or 0 when there is no node, no entry or an empty name.
Int32 EntryTypeId(const OtNode* node) {
  const OtNodeEntry* entry = node ? OxNodeGetNodeEntry(node) : nullptr;
  const char* name = entry ? OxNodeEntryGetName(entry).c_str() : nullptr;
  return name && *name ? static_cast<Int32>(HashName(name)) : 0;
}

// One host-only setting that a renderer node carries as a user parameter.
struct UserParameterRow {
  Int32 typeId;  // the entry it applies to
  Int32 hostType;
  const char* entry;
  const char* param;
  const char* userName;
};

// In the order they are applied.
constexpr UserParameterRow kUserParameterRows[] = {
    {EntryIds::kUvTransform, DTYPE_BOOL, EntryNames::kUvTransform, "uniform_scale", "c4d_uniform_scale"},
    {EntryIds::kNoise, DTYPE_BOOL, EntryNames::kNoise, "uniform_scale", "c4d_uniform_scale"},
    {EntryIds::kCellNoise, DTYPE_BOOL, EntryNames::kCellNoise, "uniform_scale", "c4d_uniform_scale"},
    {EntryIds::kTriplanar, DTYPE_BOOL, EntryNames::kTriplanar, "uniform_scale", "c4d_uniform_scale"},
    {EntryIds::kImage, DTYPE_BOOL, EntryNames::kImage, "uniform_scale", "c4d_uniform_scale"},
    {EntryIds::kStandardSurface, DTYPE_BOOL, EntryNames::kStandardSurface, "uniform_sss_radius", "c4d_uniform_sss_radius"},
    {EntryIds::kImage, DTYPE_BOOL, EntryNames::kImage, "timing_enable", "c4d_timing_enable"},
    {EntryIds::kImage, DTYPE_LONG, EntryNames::kImage, "timing_mode", "c4d_timing_mode"},
    {EntryIds::kImage, DTYPE_LONG, EntryNames::kImage, "timing_timing", "c4d_timing_timing"},
    {EntryIds::kImage, DTYPE_TIME, EntryNames::kImage, "timing_rangefrom", "c4d_timing_rangefrom"},
    {EntryIds::kImage, DTYPE_TIME, EntryNames::kImage, "timing_rangeto", "c4d_timing_rangeto"},
    {EntryIds::kImage, DTYPE_LONG, EntryNames::kImage, "timing_loops", "c4d_timing_loops"},
    {EntryIds::kImage, DTYPE_LONG, EntryNames::kImage, "timing_from", "c4d_timing_from"},
    {EntryIds::kImage, DTYPE_LONG, EntryNames::kImage, "timing_to", "c4d_timing_to"},
    {EntryIds::kImage, DTYPE_REAL, EntryNames::kImage, "timing_fps", "c4d_timing_fps"},
};

// The renderer type a user parameter of the host type is read as; 0 for unknown types.
uint8_t RendererTypeOf(Int32 hostType) {
  // File names travel as strings and times as floats, so several host types share one renderer
  // type. The caller compares the result with the stored type before reading.
  switch (hostType) {
    case DTYPE_BOOL: return OX_TYPE_BOOLEAN;
    case DTYPE_STRING:
    case DTYPE_FILENAME: return OX_TYPE_STRING;
    case DTYPE_COLOR: return OX_TYPE_RGB;
    case kTypeColorA: return OX_TYPE_RGBA;
    case DTYPE_LONG: return OX_TYPE_INT;
    case DTYPE_REAL:
    case DTYPE_TIME: return OX_TYPE_FLOAT;
    case DTYPE_VECTOR: return OX_TYPE_VECTOR;
    default: return 0;
  }
}

// Null for a null node or one of another kind, which is how the functions below tell graph-view
// targets from the rest.
GvNode* GvNodeOf(OstrelShaderNode* node) {
  return node && node->GetKind() == OSTREL_NODE_KIND_GV ? static_cast<OstrelGvShaderNode*>(node)->GetGvNode() : nullptr;
}

// Brings a 64-bit sum back into the Int32 range: 2147483000 + 1000 gives 2147483647 instead of
// wrapping to a negative edge. The lower bound is written as a subtraction because 2147483648 does
// not fit an int literal.
Int32 Saturated(Int64 value) {
  return static_cast<Int32>(std::clamp<Int64>(value, -2147483647 - 1, 2147483647));
}

}  // namespace

// The order of steps matters: the generic copy comes first so that the entry's own step can
// overwrite what it wrote, and the user parameters come last. Null is returned before anything is
// created when the entry is not found.
OstrelShaderNode* ImportShaderNode(OtNode* source, const OstrelMaterialGraph& network, OstrelColorManager& colorManager,
                                   Float scale) {
  if (!source) return nullptr;
  const Int32 typeId = EntryTypeId(source);
  // Defaults for a plain renderer shader: the general shader node plugin, with the entry hash as
  // node type.
  Int32 gvPluginId = kOstrelShaderNodeId;
  Int32 nodeType = typeId;
  if (typeId == EntryIds::kC4dNoise) {
    // The host's own noise shader, held by a host-shader node.
    gvPluginId = ID_C4D_SHADER_GV_OPERATOR;
    nodeType = Xnoise;
  } else {
    const auto entry = FindShaderEntry(typeId);
    if (!entry) return nullptr;
    // An entry with a plugin id of its own replaces the general one; 0 means it has none.
    if (entry->gvPluginId != 0) gvPluginId = entry->gvPluginId;
  }
  OstrelShaderNode* node = OstrelShaderNetwork::CreateShaderNode(network, gvPluginId, nodeType, 250, 200, nullptr);
  if (!node) return nullptr;
  // Just the leaf of the renderer name is kept as the host name.
  node->SetName(String(GetNodeLeafName(OxNodeGetName(source).c_str()).c_str()));
  ImportShaderNodeParameters(source, node, SharedTranslatorUtil(), &colorManager, scale);
  switch (typeId) {
    case EntryIds::kOsl: ImportOslShader(source, node, colorManager, scale); break;
    case EntryIds::kC4dNoise: NoiseShaderTranslator::ImportNoiseShader(source, node, scale, colorManager); break;
    case EntryIds::kStandardSurface: {
      // Radii are lengths: renderer units become document units.
      const OtRGB radius = OxNodeGetRGB(source, OtString(ParamNames::kSubsurfaceRadius));
      // Written over the value from the generic copy. With a scale of 10, a radius of (1, 0.5,
      // 0.25) becomes (10, 5, 2.5).
      node->SetColor(OstrelShaderParam(ParamIds::kStandardSurfaceSubsurfaceRadius, "subsurface_radius"),
                     Vector(radius.r * scale, radius.g * scale, radius.b * scale));
      break;
    }
    // Ramp arrays become one host gradient or spline value here; links into single knots are
    // connected later, once all nodes exist.
    case EntryIds::kRampRgb: SetGradientFromRampArrays(source, node, colorManager); break;
    case EntryIds::kRampFloat: SetSplineFromRampArrays(source, node); break;
    default: break;
  }
  ImportShaderNodeUserParameters(source, node);
  return node;
}

void ImportShaderNodeUserParameters(const OtNode* source, OstrelShaderNode* target) {
  if (!source || !target) return;
  // Box and colour are read for graph-view targets alone; the table rows further down apply to
  // either kind.
  if (GvNode* gvNode = GvNodeOf(target)) {
    static const OtString kCoords("c4d_node_coords"), kColor("c4d_node_color");
    if (const OtUserParamEntry* coords = OxNodeLookUpUserParameter(source, kCoords)) {
      // x;y;width;height, applied only when all four numbers read.
      Int32 box[4] = {};
      // The stored width and height become right and bottom edges: "10;20;100;50" gives the bounds
      // 10, 20, 110, 70. The sums are made in 64 bits because the numbers come from the file and
      // may be as large as an Int32 holds. A value that is not a string ends in the same warning
      // as an unreadable one.
      if (OxUserParamGetType(coords) == OX_TYPE_STRING && ParseGraphNodeCoords(OxNodeGetStr(source, kCoords).c_str(), box))
        SetGraphNodeBounds(gvNode, box[0], box[1], Saturated(Int64(box[0]) + box[2]), Saturated(Int64(box[1]) + box[3]));
      else
        LogWarning("Import '%s': node box \"c4d_node_coords\" is not four integers, ignored", OxNodeGetName(source).c_str());
    }
    // Unlike the box, a colour of another type is passed over without a warning.
    if (const OtUserParamEntry* color = OxNodeLookUpUserParameter(source, kColor);
        color && OxUserParamGetType(color) == OX_TYPE_RGB) {
      const OtRGB c = OxNodeGetRGB(source, kColor);
      target->SetParameter(OstrelShaderParam(GV_NODE_COLOR), GeData(Vector(c.r, c.g, c.b)));
    }
  }
  // Rows are matched by the target's type, not the source's entry; an image node matches several
  // rows, and they run in table order.
  const Int32 typeId = target->GetTypeId();
  for (const UserParameterRow& row : kUserParameterRows)
    if (row.typeId == typeId) ImportUserParameterToNode(row.hostType, target, Key(row.entry, row.param), source, row.userName);
}

void ImportUserParameterToNode(Int32 hostDataType, OstrelShaderNode* target, const OstrelShaderParam& param,
                               const OtNode* source, const char* userParameterName) {
  // Missing arguments, an absent user parameter and an unsupported host type all return quietly; a
  // type mismatch is the one case that is logged. The target keeps its present value in each of
  // them.
  if (!target || !source || !userParameterName) return;
  const OtString name(userParameterName);
  const OtUserParamEntry* user = OxNodeLookUpUserParameter(source, name);
  const uint8_t wanted = RendererTypeOf(hostDataType);
  if (!user || !wanted) return;
  // Named here: read with the row's getter, a value of another type came back as nothing and
  // the core's note of it never reached the console.
  if (OxUserParamGetType(user) != wanted) {
    LogWarning("Import '%s': user parameter '%s' is of type %s where %s is expected, ignored", OxNodeGetName(source).c_str(),
               userParameterName, OxParamGetTypeName(OxUserParamGetType(user)), OxParamGetTypeName(wanted));
    return;
  }
  switch (hostDataType) {
    case DTYPE_BOOL: target->SetBool(param, OxNodeGetBool(source, name)); break;
    case DTYPE_STRING: {
      const OtString text = OxNodeGetStr(source, name);
      // Empty text is stored as an empty string, so it replaces the target's value rather than
      // leaving it.
      target->SetString(param, text.empty() ? String() : String(text.c_str()));
      break;
    }
    case DTYPE_FILENAME: {
      const OtString text = OxNodeGetStr(source, name);
      target->SetFilename(param, text.empty() ? Filename() : Filename(String(text.c_str())));
      break;
    }
    case DTYPE_COLOR: {
      const OtRGB c = OxNodeGetRGB(source, name);
      target->SetColor(param, Vector(c.r, c.g, c.b));
      break;
    }
    case kTypeColorA: {
      // Shader nodes keep colours as three components; the alpha has no place there.
      const OtRGBA c = OxNodeGetRGBA(source, name);
      target->SetColor(param, Vector(c.r, c.g, c.b));
      break;
    }
    case DTYPE_LONG: target->SetInt32(param, OxNodeGetInt(source, name)); break;
    case DTYPE_REAL: target->SetFloat(param, OxNodeGetFlt(source, name)); break;
    // The float is taken as seconds: 1.5 becomes a BaseTime of one and a half seconds.
    case DTYPE_TIME: target->SetTime(param, BaseTime(static_cast<Float>(OxNodeGetFlt(source, name)))); break;
    case DTYPE_VECTOR: {
      const OtVector v = OxNodeGetVec(source, name);
      target->SetVector(param, Vector(v.x, v.y, v.z));
      break;
    }
    default: break;
  }
}

// Code goes first and parameters second, because the parameters of an OSL node come from its code
// and have no place on the target until it is set.
void ImportOslShader(OtNode* source, OstrelShaderNode* target, OstrelColorManager& colorManager, Float scale) {
  if (!source || !target) return;
  // Held to the end of the function, so the code and its parameters fall within one edit.
  OstrelGraphTransaction edit(target);
  const OtString code = OxNodeGetStr(source, OtString(ParamNames::kCode));
  const String text = code.empty() ? String() : String(code.c_str());
  if (GvNode* gvNode = GvNodeOf(target)) {
    // Set as the attribute manager sets it: the node compiles the code and its ports follow
    // (the output that the links import next connect to is the compiled shader's).
    gvNode->SetParameter(DescID(ParamIds::kOslCode), GeData(text), DESCFLAGS_SET_NONE);
  } else {
    target->SetString(OstrelShaderParam(ParamIds::kOslCode, "code"), text);
  }
  TranslatorUtilEntry record;
  // The list is taken from the renderer node, not the target. Without one the function stops here,
  // with the code already set.
  GetOslParameterList(source, record);
  if (!record.params) return;
  if (GvNode* gvNode = GvNodeOf(target)) {
    // Fetched after the code was set, so that the values go into the data the node holds by then.
    // Graph-view nodes take them through this container, other nodes through their parameter
    // ports.
    BaseContainer* container = GetNodeDataContainer(gvNode);
    const Int32 mode = AbstractShaderTranslator::GetColorMode(target, colorManager);
    for (const C4DOxParam* param : record.params->GetParams())
      ImportParameter(source, container, param, &colorManager, mode, scale);
    return;
  }
  for (const C4DOxParam* param : record.params->GetParams())
    ImportGraphNodeParameter(source, target, param, &colorManager, scale);
}

// Ranks the nodes by walking their universes, then sorts by rank. The set itself is ordered by
// pointer, which differs between runs, so it can't serve as the import order.
std::vector<OtNode*> InImportOrder(const std::set<OtNode*>& nodes) {
  std::unordered_map<const OtNode*, size_t> position;
  std::set<const OtUniverse*> walked;
  for (OtNode* node : nodes) {
    const OtUniverse* universe = node ? OxNodeGetUniverse(node) : nullptr;
    // The insert succeeds just once per universe, so each one is walked a single time however many
    // of the nodes it holds.
    if (!universe || !walked.insert(universe).second) continue;
    OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_ALL);
    while (!OxNodeIteratorFinished(it)) {
      const OtNode* held = OxNodeIteratorGetNext(it);
      // The size is read before the insertion, so ranks count up from 0 over the requested nodes
      // alone: if a universe holds a, b, c and a and c were asked for, a gets 0 and c gets 1. The
      // cast is needed because the set holds non-const pointers.
      if (held && nodes.count(const_cast<OtNode*>(held))) position.emplace(held, position.size());
    }
    OxNodeIteratorDestroy(it);
  }
  std::vector<OtNode*> ordered;
  // Null entries are dropped here, so the comparison below can read names without a check.
  for (OtNode* node : nodes)
    if (node) ordered.push_back(node);
  // Ranked nodes compare by rank, a ranked node goes before an unranked one, and two unranked
  // nodes compare by name. Keeping the mixed case separate gives the sort a consistent order; with
  // c at 0, a at 1 and b unranked, the result is c, a, b.
  std::stable_sort(ordered.begin(), ordered.end(), [&](const OtNode* a, const OtNode* b) {
    const auto pa = position.find(a), pb = position.find(b);
    if (pa != position.end() && pb != position.end()) return pa->second < pb->second;
    if (pa != position.end() || pb != position.end()) return pa != position.end();
    return std::string(OxNodeGetName(a).c_str()) < std::string(OxNodeGetName(b).c_str());
  });
  return ordered;
}
