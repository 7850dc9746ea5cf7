// The upgrades of the layering, thin-film, particle and displacement shaders (declared in
// LegacyShaderUpgrades.h, on its shared steps).
#include <cstdio>
#include <string>

#include "c4d_graphview.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/conversion/LegacyShaderUpgrades.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RetiredRendererIds.h"

namespace {

namespace sp = ShaderParamTable;

// Hashes the entry name, a dot and the parameter name at run time, for names that carry a layer
// number and so cannot be constants like those below.
Int32 Id(const std::string& entry, const std::string& name) { return ParamIdHash(entry + "." + name); }

// The parameters these upgrades read from the retired entries they replace, and the few they
// set on the nodes they make that no other file names.
constexpr Int32 kCompositeA = NameId(EntryNames::kComposite, "A");
constexpr Int32 kCompositeB = NameId(EntryNames::kComposite, "B");
constexpr Int32 kCompositeOperation = NameId(EntryNames::kComposite, "operation");
constexpr Int32 kCompositeAlphaOperation = NameId(EntryNames::kComposite, "alpha_operation");
// The old vector displacement's amount bears its entry's name.
constexpr Int32 kOldVectorDisplacementAmount = NameId(EntryNames::kVectorDisplacement, EntryNames::kVectorDisplacement);
constexpr Int32 kOldVectorDisplacementDisplacement = NameId(EntryNames::kVectorDisplacement, "displacement");
constexpr Int32 kOldVectorDisplacementEncoding = NameId(EntryNames::kVectorDisplacement, "vector_encoding");
constexpr Int32 kOldVectorDisplacementSpace = NameId(EntryNames::kVectorDisplacement, "vector_space");
constexpr Int32 kOldVectorDisplacementOrder = NameId(EntryNames::kVectorDisplacement, "vector_order");
constexpr Int32 kOldNormalDisplacementDisplacement = NameId(EntryNames::kNormalDisplacement, "displacement");
constexpr Int32 kThinFilmThicknessMax = NameId(EntryNames::kThinFilm, "thickness_max");
constexpr Int32 kThinFilmIorFilm = NameId(EntryNames::kThinFilm, "ior_film");
constexpr Int32 kFlatColor = NameId(EntryNames::kFlat, "color");
constexpr Int32 kRgbToFloatMode = NameId(EntryNames::kRgbToFloat, "mode");
constexpr Int32 kRgbToFloatInput = NameId(EntryNames::kRgbToFloat, "input");
constexpr Int32 kRgbToVectorMode = NameId(EntryNames::kRgbToVector, "mode");
constexpr Int32 kRgbToVectorInput = NameId(EntryNames::kRgbToVector, "input");
constexpr Int32 kStandardSurfaceThinFilmThickness = NameId(EntryNames::kStandardSurface, "thin_film_thickness");
constexpr Int32 kStandardSurfaceThinFilmIor = NameId(EntryNames::kStandardSurface, "thin_film_IOR");
// The old layer shaders' inputs "layer<n>" and "layer<n>a" (their switches "layer<n>on" are
// RetiredIds::OldLayerEnable).
constexpr char kOldLayerInput[] = "layer%d";
constexpr char kOldLayerMix[] = "layer%da";

// The format must take exactly one int: Indexed("mix%d", 3) gives "mix3". A result longer than 63
// characters is cut to fit the buffer.
std::string Indexed(const char* format, int index) {
  char text[64];
  std::snprintf(text, sizeof(text), format, index);
  return text;
}

// Hands out the node's live operator container, not a copy, so a Set call on the result changes
// the node itself. The node must not be null.
BaseContainer& Values(GvNode* node) { return *node->GetOpContainerInstance(); }

// Tells a connected input from one that only has a stored value; the source stays null when
// nothing is connected.
bool IsFed(GvNode* node, Int32 portId) {
  GvNode* source = nullptr;
  GvPort* port = nullptr;
  OstrelShaderNetwork::GetGvInputSource(node, portId, source, port);
  return source != nullptr;
}

// Leaves the node's colour as it is when the registry has no record of the type.
void SetNodeColorOf(GvNode* node, Int32 typeId) {
  if (C4DOxShaders* shaders = C4DOxShaders::GetInstance(true))
    if (const auto* info = static_cast<const C4DOxShaderInfo*>(shaders->Find(typeId)))
      node->SetParameter(DescID(GV_NODE_COLOR), GeData(info->GetNodeColor()), DESCFLAGS_SET_NONE);
}

void NameAfter(GvNode* node, GvNode* old, const char* suffix) {
  node->SetName(old->GetName() + String(suffix));
}

// A constant input of a "multiply" node: a vertex-colour value in vector mode.
GeData UniformVector(Float value) {
  // All three components get the same value, so the multiply scales every axis alike: 0.5 becomes
  // (0.5, 0.5, 0.5).
  OstrelVColorData data;
  data.mode = 2;
  data.color = Vector(value, value, value);
  return GeData(kVertexColorDataTypeId, data);
}

using Rows = void (*)(GvNode* old, GvNode* made);

// Shared frame of the one-to-one upgrades: make the new node, let the rows callback carry the
// parameters over, then finish. The callback has to run in between, because it reads values and
// connections from the old node while writing to the new one. If no new node can be made, neither
// the callback nor the finish runs.
void Upgrade(GvNode* old, Int32 newTypeId, Rows rows) {
  if (!old) return;
  GvNode* made = CreateUpgradedGvNode(old, newTypeId);
  if (!made) return;
  rows(old, made);
  FinishGvUpgrade(old, made);
}

// A black "flat" node feeding an enabled, mixed but unfed layer input, as the old layer
// showed black there.
void AddBlackLayerInput(GvNode* old, GvNode* made, int index, Int32 inputId) {
  // Created at 0, 0 and placed further down, once the layout of the new layer node has been
  // copied.
  GvNode* flat = OstrelShaderNetwork::CreateGvShaderNode(old->GetNodeMaster(), kOstrelShaderNodeId, EntryIds::kFlat, 0, 0, nullptr);
  if (!flat) return;
  NameAfter(flat, old, Indexed("_input%d", index).c_str());
  SetNodeColorOf(flat, EntryIds::kFlat);
  Int32 x = 0, y = 0;
  GetGraphNodePosition(made, x, y);
  // The whole layout group is copied first and the position written into it afterwards; the other
  // way round, the copy would overwrite the position with that of the layer node.
  if (const BaseContainer* layout = made->GetDataInstance()->GetContainerInstance(GV_NODE_LAYOUT_GROUP))
    flat->GetDataInstance()->SetContainer(GV_NODE_LAYOUT_GROUP, *layout);
  BaseContainer* position = GetGraphNodePositionContainer(*flat->GetDataInstance(), GV_DEFAULT_NODE_WIDTH, GV_DEFAULT_NODE_HEIGHT);
  // Stacks the flat nodes to the left of the layer node, 20 units apart by layer number. With the
  // layer node at 400, 100, the one for layer 3 lands at 250, 140.
  position->SetInt32(100, x - 150);
  position->SetInt32(101, y + 20 * (index - 1));
  position->SetInt32(108, 140);
  position->SetInt32(109, 40);
  Values(flat).SetVector(kFlatColor, Vector(0.0, 0.0, 0.0));
  OstrelShaderNetwork::ConnectGvNodes(flat, 0, made, inputId);
}

void LayerRows(GvNode* old, GvNode* made) {
  for (int i = 1; i <= 8; ++i) {
    const Int32 enable = Id(EntryNames::kLayerShader, Indexed("enable%d", i));
    const Int32 input = Id(EntryNames::kLayerShader, Indexed("input%d", i));
    const Int32 mix = Id(EntryNames::kLayerShader, Indexed("mix%d", i));
    // The three transfers come before the test below, which reads the switch, the mix and the
    // input connection from the new node.
    TransferGvParameter(old, RetiredIds::OldLayerEnable(EntryNames::kLayer, i), made, enable);
    TransferGvParameter(old, Id(EntryNames::kLayer, Indexed(kOldLayerInput, i)), made, input);
    TransferGvParameter(old, Id(EntryNames::kLayer, Indexed(kOldLayerMix, i)), made, mix);
    // A layer that is off or has no mix contributes nothing, and a fed input needs no replacement,
    // so a black node is added only when all three conditions hold.
    if (Values(made).GetBool(enable) && Values(made).GetFloat(mix) > 0.0 && !IsFed(made, input))
      AddBlackLayerInput(old, made, i, input);
  }
}

// layer_color blend modes 1 to 24 as layer_rgba operations.
constexpr Int32 kBlendOperations[] = {20, 21, 23, 2, 30, 22, 6, 24, 9, 32, 27, 33, 13, 5, 4, 30, 35, 17, 37, 29, 14, 31, 12, 28};

void LayerColorRows(GvNode* old, GvNode* made) {
  for (int i = 1; i <= 8; ++i) {
    TransferGvParameter(old, RetiredIds::OldLayerEnable(EntryNames::kLayerColor, i), made, Id(EntryNames::kLayerRgba, Indexed("enable%d", i)));
    TransferGvParameter(old, Id(EntryNames::kLayerColor, Indexed(kOldLayerInput, i)), made, Id(EntryNames::kLayerRgba, Indexed("input%d", i)));
    TransferGvParameter(old, Id(EntryNames::kLayerColor, Indexed(kOldLayerMix, i)), made, Id(EntryNames::kLayerRgba, Indexed("mix%d", i)));
    const Int32 blend = Values(old).GetInt32(Id(EntryNames::kLayerColor, Indexed("layer%dblend", i)));
    // Mode 3 reads entry 2 and gives operation 23; a mode outside 1 to 24, such as 0, gives
    // operation 0 and never reaches the table.
    Values(made).SetInt32(Id(EntryNames::kLayerRgba, Indexed("operation%d", i)), blend >= 1 && blend <= 24 ? kBlendOperations[blend - 1] : 0);
  }
}

// composite operations 2 to 28 as layer_rgba operations.
constexpr Int32 kCompositeOperations[] = {1,  2,  3,  6,  7,  8,  9,  10, 11, 13, 15, 16, 18, 19,
                                          20, 21, 22, 23, 25, 26, 27, 30, 32, 33, 34, 36, 38};

// Rebuilds the two-input composite as a layer stack: A becomes layer 1 and B layer 2, both on at
// full mix, and the old operation goes to layer 2, where B meets A.
void CompositeRows(GvNode* old, GvNode* made) {
  TransferGvParameter(old, kCompositeA, made, sp::layer_rgba::INPUT1.id);
  TransferGvParameter(old, kCompositeB, made, sp::layer_rgba::INPUT2.id);
  BaseContainer& out = Values(made);
  out.SetBool(sp::layer_rgba::ENABLE1.id, true);
  out.SetBool(sp::layer_rgba::ENABLE2.id, true);
  out.SetFloat(sp::layer_rgba::MIX1.id, 1.0);
  out.SetFloat(sp::layer_rgba::MIX2.id, 1.0);
  const Int32 operation = Values(old).GetInt32(kCompositeOperation);
  // Operations 0 and 1 have no table entry and give 0; they differ in that 0 also switches layer 2
  // off below.
  out.SetInt32(sp::layer_rgba::OPERATION2.id, operation >= 2 && operation <= 28 ? kCompositeOperations[operation - 2] : 0);
  const Int32 alpha = Values(old).GetInt32(kCompositeAlphaOperation);
  // Alpha operation 1 becomes 2 and 2 becomes 3; any other value becomes 0.
  out.SetInt32(sp::layer_rgba::ALPHA_OPERATION2.id, alpha == 1 ? 2 : alpha == 2 ? 3 : 0);
  // Operation 0 leaves A alone. This must follow the line that switches layer 2 on, which would
  // otherwise undo it.
  if (operation == 0) out.SetBool(sp::layer_rgba::ENABLE2.id, false);
}

void XParticlesRows(GvNode* old, GvNode* made) {
  // The channel has the same parameter id on both nodes, so one constant names source and target.
  TransferGvParameter(old, ParamIds::kXparticlesChannel, made, ParamIds::kXparticlesChannel);
}

void NormalDisplacementRows(GvNode* old, GvNode* made) {
  // The upgraded displacement shaders share one node type and are told apart by this mode: 0 here,
  // 1 in VectorDisplacementRows.
  Values(made).SetInt32(ParamIds::kDisplacementMode, 0);
  TransferGvParameter(old, kOldNormalDisplacementDisplacement, made, ParamIds::kNormalDisplacementInput);
  TransferGvParameter(old, ParamIds::kNormalDisplacementScale, made, ParamIds::kNormalDisplacementScale);
  TransferGvParameter(old, ParamIds::kNormalDisplacementZeroValue, made, ParamIds::kNormalDisplacementZeroValue);
}

// Makes one helper node in the old node's network, named after the old node plus the suffix.
// Returns null when creation fails, so callers test each node before using its container.
GvNode* ChainNode(GvNode* old, Int32 typeId, Int32 x, Int32 y, const char* suffix) {
  GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(old->GetNodeMaster(), kOstrelShaderNodeId, typeId, x, y, nullptr);
  if (node) NameAfter(node, old, suffix);
  return node;
}

// Lets the chain close over a helper node that could not be made by taking the nearest earlier
// one; the result is null when none exists.
GvNode* FirstOf(GvNode* a, GvNode* b, GvNode* c = nullptr) { return a ? a : b ? b : c; }

// The old node's scalar amount, which the displacement node lacks, rebuilt as
// N x amount x scale + displacement, turned into a vector and fed to what the old node fed.
void BuildDisplacementAmountChain(GvNode* old, GvNode* made, Float amount, bool amountFed) {
  // The helper nodes are placed around the old node's position, with the factors to its left and
  // the sum and the conversion to its right.
  Int32 x = 0, y = 0;
  GetGraphNodePosition(old, x, y);
  GvNode* normal = ChainNode(old, EntryIds::kStateVector, x - 250, y - 100, "_N");
  GvNode* byAmount = ChainNode(old, EntryIds::kMultiply, x - 200, y - 100, "_mult");
  GvNode* byScale = ChainNode(old, EntryIds::kMultiply, x - 150, y - 100, "_scale");
  GvNode* sum = ChainNode(old, EntryIds::kAdd, x + 50, y - 50, "_add");
  GvNode* toVector = ChainNode(old, EntryIds::kRgbToVector, x + 100, y - 50, "_to_vec");

  OstrelGvShaderNode replacement(made);
  OstrelOutputConnectionMap fed;
  // The destinations must be noted before the sum is connected to the displacement node below.
  // Noted later, they would include the sum itself, and the last step would feed the chain's end
  // back into its own start.
  OstrelShaderNetwork::GetOutputConnections(fed, &replacement, false);

  const Int32 input1 = ParamIds::kMultiplyInput1;
  const Int32 input2 = ParamIds::kMultiplyInput2;
  if (normal) Values(normal).SetInt32(ParamIds::kStateVectorVariable, 6);
  if (byAmount) {
    OstrelShaderNetwork::ConnectGvNodes(normal, 0, byAmount, input1);
    // The stored amount serves an unfed input; when the old amount was fed, its connection is
    // brought over below.
    Values(byAmount).SetData(input2, UniformVector(amount));
    if (amountFed) {
      if (GvNode* toFloat = ChainNode(old, EntryIds::kRgbToFloat, x - 200, y - 50, "_disp_to_flt")) {
        Values(toFloat).SetInt32(kRgbToFloatMode, 2);
        // Takes the connection off the old node, which still exists because the callback runs
        // before FinishGvUpgrade.
        MoveGvInputConnection(old, kOldVectorDisplacementDisplacement, toFloat, kRgbToFloatInput);
        OstrelShaderNetwork::ConnectGvNodes(toFloat, 0, byAmount, input2);
      }
    }
  }
  if (byScale) {
    // Without the amount node the normal goes straight into the scale node, so the chain loses one
    // factor but stays connected.
    OstrelShaderNetwork::ConnectGvNodes(FirstOf(byAmount, normal), 0, byScale, input1);
    const Int32 scaleId = ParamIds::kVectorDisplacementScale;
    // Read from the new node, so VectorDisplacementRows must have transferred the scale before it
    // builds this chain.
    Values(byScale).SetData(input2, UniformVector(Values(made).GetFloat(scaleId)));
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    OstrelShaderNetwork::GetGvInputSource(made, scaleId, source, sourcePort);
    if (source && sourcePort) {
      // The source keeps feeding the displacement node's scale as well.
      GvNode* toFloat = ChainNode(old, EntryIds::kRgbToFloat, x - 200, y - 50, "_scale_to_flt");
      if (toFloat) {
        Values(toFloat).SetInt32(kRgbToFloatMode, 2);
        OstrelShaderNetwork::ConnectGvNodes(source, sourcePort->GetMainID(), toFloat, kRgbToFloatInput);
        OstrelShaderNetwork::ConnectGvNodes(toFloat, 0, byScale, input2);
      } else {
        // Without a converter node the source feeds the multiply directly, so a driven scale is
        // still followed.
        OstrelShaderNetwork::ConnectGvNodes(source, sourcePort->GetMainID(), byScale, input2);
      }
    }
  }
  if (sum) {
    // Adds the scaled normal to the displacement node's own output. With N (0, 1, 0), amount 0.5
    // and scale 2, the first input is (0, 1, 0).
    OstrelShaderNetwork::ConnectGvNodes(FirstOf(byScale, byAmount, normal), 0, sum, ParamIds::kAddInput1);
    OstrelShaderNetwork::ConnectGvNodes(made, 0, sum, ParamIds::kAddInput2);
  }
  if (toVector) {
    Values(toVector).SetInt32(kRgbToVectorMode, 0);
    OstrelShaderNetwork::ConnectGvNodes(sum, 0, toVector, kRgbToVectorInput);
    // Connecting an input replaces what fed it: the displacement node's destinations go
    // to the chain.
    const OstrelShaderPort output(toVector, 0);
    // Whatever output a connection came from, it now starts at output 0 of the last chain node.
    // Root ports are listed apart from node ports and need their own call.
    for (const auto& [param, connections] : fed) {
      for (const OstrelShaderPort& destination : connections.ports) output.Connect(destination);
      for (const Int32 rootId : connections.rootPortIds) output.ConnectToRoot(rootId);
    }
  }
}

void VectorDisplacementRows(GvNode* old, GvNode* made) {
  BaseContainer& out = Values(made);
  out.SetInt32(ParamIds::kDisplacementMode, 1);
  // The old names mislead: the parameter called amount here is the vector input, while the one
  // called displacement is the scalar amount that is handled last.
  TransferGvParameter(old, kOldVectorDisplacementAmount, made, ParamIds::kVectorDisplacementInput);
  TransferGvParameter(old, ParamIds::kVectorDisplacementScale, made, ParamIds::kVectorDisplacementScale);
  // Encoding 1 sets the switch and every other value clears it.
  out.SetBool(ParamIds::kVectorDisplacementColorToSigned, Values(old).GetInt32(kOldVectorDisplacementEncoding) == 1);
  out.SetInt32(ParamIds::kVectorDisplacementSpace, Values(old).GetInt32(kOldVectorDisplacementSpace));
  TransferGvParameter(old, ParamIds::kVectorDisplacementTangent, made, ParamIds::kVectorDisplacementTangent);
  TransferGvParameter(old, kOldVectorDisplacementOrder, made, ParamIds::kVectorDisplacementOrder);
  // The invert switches have the same ids on both nodes.
  for (const Int32 axis : {ParamIds::kVectorDisplacementInvertX, ParamIds::kVectorDisplacementInvertY,
                           ParamIds::kVectorDisplacementInvertZ})
    TransferGvParameter(old, axis, made, axis);
  const Float amount = Values(old).GetFloat(kOldVectorDisplacementDisplacement);
  const bool amountFed = IsFed(old, kOldVectorDisplacementDisplacement);
  // An unfed amount of zero would only add N x 0, so the helper nodes are left out. A negative
  // amount still builds the chain, as does a fed one whatever its stored value.
  if (amountFed || amount != 0.0) BuildDisplacementAmountChain(old, made, amount, amountFed);
}

}  // namespace

// This and the next five functions differ only in the target type and the callback they give to
// Upgrade, which ignores a null node.
void UpgradeLayerShader(GvNode* node) { Upgrade(node, EntryIds::kLayerShader, LayerRows); }
void UpgradeLayerColorShader(GvNode* node) { Upgrade(node, EntryIds::kLayerRgba, LayerColorRows); }
void UpgradeCompositeShader(GvNode* node) { Upgrade(node, EntryIds::kLayerRgba, CompositeRows); }
void UpgradeXParticlesShader(GvNode* node) { Upgrade(node, EntryIds::kXparticles, XParticlesRows); }
void UpgradeNormalDisplacementShader(GvNode* node) { Upgrade(node, EntryIds::kDisplacement, NormalDisplacementRows); }
void UpgradeVectorDisplacementShader(GvNode* node) { Upgrade(node, EntryIds::kDisplacement, VectorDisplacementRows); }

// Folds the thin-film node into a standard surface it feeds instead of replacing it: two values
// move to the surface's own thin-film inputs and the node is removed. The search stops at the
// first standard surface among the destinations.
void UpgradeThinFilmShader(GvNode* node) {
  if (!node) return;
  OstrelGvShaderNode film(node);
  OstrelOutputConnectionMap fed;
  OstrelShaderNetwork::GetOutputConnections(fed, &film, false);
  GvNode* surface = nullptr;
  for (const auto& [param, connections] : fed) {
    for (const OstrelShaderPort& destination : connections.ports) {
      if (destination.node && destination.node->GetTypeId() == EntryIds::kStandardSurface) {
        // The cast relies on destinations in a graph-view network being wrapped as graph-view
        // nodes. The node pointer taken here belongs to the network and not to the wrapper.
        surface = static_cast<OstrelGvShaderNode*>(destination.node)->GetGvNode();
        break;
      }
    }
    if (surface) break;
  }
  // With no surface to take the values over, the node and its connections stay as they are.
  if (!surface) return;
  TransferGvParameter(node, kThinFilmThicknessMax, surface, kStandardSurfaceThinFilmThickness);
  TransferGvParameter(node, kThinFilmIorFilm, surface, kStandardSurfaceThinFilmIor);
  // The master is fetched before the removal, since the node must not be used after it; the
  // transfers above come first for the same reason.
  GvNodeMaster* master = node->GetNodeMaster();
  OstrelShaderNetwork::RemoveGvNode(node);
  // The network may have no display, so the redraw depends on finding one.
  if (GvDisplay* display = GvGetWorld()->GetMasterDisplay(master)) display->Update();
}
