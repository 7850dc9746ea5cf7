/*
 * Converts standard_surface nodes to openpbr_surface, for single nodes or for all such nodes in a
 * list of materials. Each node is replaced by one that already feeds the same destinations, then
 * parameters with a direct counterpart are transferred by table, and those with another meaning or
 * unit are computed. The computed steps run after the table because some overwrite what it wrote,
 * and the old node is removed last because they still read its stored values. Material lists are
 * handled by network kind: legacy materials share one undo step, node materials get a graph
 * transaction each.
 */
#include "plugin/shader/conversion/StandardSurfaceToOpenPbr.h"

#include <algorithm>
#include <memory>
#include <string>

#include "c4d_graphview.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/conversion/ShaderNodeRewiring.h"
#include "plugin/shader/graph/NodeCommandServices.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Builds the parameter key from the hash of the entry name, a dot and the parameter name, so the
// names in the tables below must match the registered ones exactly.
OstrelShaderParam Standard(const std::string& name) {
  return OstrelShaderParam(ParamIdHash(std::string(EntryNames::kStandardSurface) + "." + name), name.c_str());
}
OstrelShaderParam OpenPbr(const std::string& name) {
  return OstrelShaderParam(ParamIdHash(std::string(EntryNames::kOpenPbrSurface) + "." + name), name.c_str());
}

// Names without the entry prefix; Standard() and OpenPbr() add it for their side.
struct TransferRow {
  const char* from;
  const char* to;
};

// Value and connection carried over as they are, in this order.
constexpr TransferRow kTransfers[] = {
    {"base", "base_weight"},
    {"base_color", "base_color"},
    {"diffuse_roughness", "base_diffuse_roughness"},
    {"metalness", "base_metalness"},
    {"specular", "specular_weight"},
    {"specular_color", "specular_color"},
    {"specular_roughness", "specular_roughness"},
    {"specular_IOR", "specular_ior"},
    {"specular_anisotropy", "specular_roughness_anisotropy"},
    {"transmission", "transmission_weight"},
    {"transmission_color", "transmission_color"},
    {"transmission_depth", "transmission_depth"},
    {"transmission_scatter", "transmission_scatter"},
    {"transmission_scatter_anisotropy", "transmission_scatter_anisotropy"},
    {"transmission_dispersion", "transmission_dispersion_abbe_number"},
    {"transmit_aovs", "transmission_transmit_aovs"},
    {"dielectric_priority", "dielectric_priority"},
    {"subsurface", "subsurface_weight"},
    {"subsurface_color", "subsurface_color"},
    {"subsurface_anisotropy", "subsurface_scatter_anisotropy"},
    {"coat", "coat_weight"},
    {"coat_color", "coat_color"},
    {"coat_roughness", "coat_roughness"},
    {"coat_IOR", "coat_ior"},
    {"coat_anisotropy", "coat_roughness_anisotropy"},
    {"coat_normal", "geometry_coat_normal"},
    {"sheen", "fuzz_weight"},
    {"sheen_color", "fuzz_color"},
    {"sheen_roughness", "fuzz_roughness"},
    {"thin_film_IOR", "thin_film_ior"},
    {"emission_color", "emission_color"},
    {"thin_walled", "geometry_thin_walled"},
    {"normal", "geometry_normal"},
    {"tangent", "geometry_tangent"},
};

// Parameters with the same name on both nodes, carried over after the numbered id pairs.
constexpr const char* kTrailingTransfers[] = {"caustics", "internal_reflections", "exit_to_background",
                                              "indirect_diffuse", "indirect_specular"};

void Transfer(OstrelShaderNode* from, OstrelShaderNode* to, const std::string& fromName, const std::string& toName) {
  TransferParameter(from, Standard(fromName), to, OpenPbr(toName));
}

// The radius colour as the node's kind stores colours, in one renderer session.
Vector ToNodeColorSpace(const OstrelShaderNode& node, const Vector& color) {
  // The session and the manager's transforms nest: both are opened before the conversion and
  // closed in reverse order, so no return may be added between them.
  BeginRendererSession(0, true, true, nullptr);
  OstrelColorManager* manager = GetDocumentColorManager(node.GetDocument());
  manager->BeginTransforms();
  // Graph nodes and graph-view nodes store colours under different conventions, so the node's kind
  // picks the conversion role.
  const Int32 role =
      node.GetKind() == OSTREL_NODE_KIND_GRAPH ? manager->GetHostOcioFlag() : manager->GetProfileConversionMode();
  const Vector converted = manager->ConvertVector(color, role, false);
  manager->EndTransforms();
  EndRendererSession();
  return converted;
}

// standard_surface keeps a radius colour and a scale; openpbr_surface a scalar radius and a
// normalised colour.
void ConvertSubsurfaceRadius(OstrelShaderNode* from, OstrelShaderNode* to) {
  // A colour port on node materials; a graph view reads colours as vectors alike.
  const Vector radius = from->GetColor(Standard("subsurface_radius"));
  const Float scale = from->GetFloat(Standard("subsurface_scale"));
  // The largest channel becomes the scalar radius and the colour is divided by it. A radius of (2,
  // 1, 0.5) with scale 0.1 gives radius 0.2 and colour (1, 0.5, 0.25).
  const Float largest = std::max({radius.x, radius.y, radius.z});
  to->SetFloat(OpenPbr("subsurface_radius"), scale * largest);
  // An all-zero radius stays black, which avoids dividing by zero.
  const Vector normalised = largest == 0.0 ? Vector() : radius * (1.0 / largest);
  to->SetColor(OpenPbr("subsurface_radius_scale"), ToNodeColorSpace(*from, normalised));
  // The connections cross over in name: what fed the radius colour now feeds the radius scale, and
  // what fed the scale feeds the scalar radius.
  MoveInputConnection(from, Standard("subsurface_radius"), to, OpenPbr("subsurface_radius_scale"));
  MoveInputConnection(from, Standard("subsurface_scale"), to, OpenPbr("subsurface_radius"));
}

// Thickness in nanometres becomes micrometres; a film that is there gets its weight.
void ConvertThinFilm(OstrelShaderNode* from, OstrelShaderNode* to) {
  const Float thickness = from->GetFloat(Standard("thin_film_thickness"));
  // A stored 500 becomes 0.5.
  to->SetFloat(OpenPbr("thin_film_thickness"), thickness * 0.001);
  // Looked up before the move, which takes the connection off the old node.
  const OstrelShaderPort source = OstrelShaderNetwork::GetInputConnection(from, Standard("thin_film_thickness"), false);
  if (source.node && source.node->IsValid() && source.param.IsValid()) {
    MoveInputConnection(from, Standard("thin_film_thickness"), to, OpenPbr("thin_film_thickness"));
    // A connected thickness counts as a film even when the stored value is 0; unconnected, only a
    // nonzero value does. Otherwise the weight keeps the new node's own value.
    to->SetFloat(OpenPbr("thin_film_weight"), 1.0);
  } else if (thickness != 0.0) {
    to->SetFloat(OpenPbr("thin_film_weight"), 1.0);
  }
}

// Selects the new node in the graph view; nothing happens for node-material graphs or when the
// node's master has no display.
void ShowInEditor(OstrelShaderNode* node) {
  if (node->GetKind() != OSTREL_NODE_KIND_GV) return;
  GvNode* gvNode = static_cast<OstrelGvShaderNode*>(node)->GetGvNode();
  if (GvDisplay* display = GvGetWorld()->GetMasterDisplay(gvNode->GetNodeMaster())) {
    display->SelectNode(gvNode, true, false, true);
    display->Update();
  }
}

void LogConversion(OstrelShaderNode* node, BaseMaterial* material) {
  LogInfo("Converting '%s' standard_surface to openpbr_surface in material %s", node->GetName().GetUtf8().c_str(),
          material->GetName().GetUtf8().c_str());
}

using OwnedNodes = std::vector<std::unique_ptr<OstrelShaderNode>>;

// Takes ownership of every wrapper that GetShaders lists, so those of other types are freed within
// the loop. The result is a fixed list made before any conversion, so replacements added later are
// not visited.
OwnedNodes StandardSurfaceNodes(BaseMaterial* material) {
  std::vector<OstrelShaderNode*> listed;
  OstrelShaderNetwork::GetShaders(material, listed);
  OwnedNodes nodes;
  for (OstrelShaderNode* node : listed) {
    std::unique_ptr<OstrelShaderNode> owned(node);
    if (owned->GetTypeId() == EntryIds::kStandardSurface) nodes.push_back(std::move(owned));
  }
  return nodes;
}

}  // namespace

// Does nothing for an invalid node, and leaves the old node untouched when no replacement can be
// made. On success the old node is removed from its network, so the caller's wrapper must not be
// used for further reads or edits.
void ConvertStandardSurfaceToOpenPBR(OstrelShaderNode* node) {
  if (!node || !node->IsValid()) return;
  const std::unique_ptr<OstrelShaderNode> pbr(ReplaceShaderNode(node, EntryIds::kOpenPbrSurface));
  if (!pbr) return;
  OstrelShaderNode* to = pbr.get();
  for (const TransferRow& row : kTransfers) Transfer(node, to, row.from, row.to);
  // Numbered pairs from id1 and aov_id1 to id8 and aov_id8, same name on both sides.
  for (int i = 1; i <= 8; ++i) {
    const std::string index = std::to_string(i);
    Transfer(node, to, "id" + index, "id" + index);
    Transfer(node, to, "aov_id" + index, "aov_id" + index);
  }
  for (const char* name : kTrailingTransfers) Transfer(node, to, name, name);
  // Must follow the table, which has already written the old specular value to specular_weight.
  // The test is exact: a stored metalness of 1.0 forces the weight to 1.0, while 0.99 keeps the
  // transferred one.
  if (node->GetFloat(Standard("metalness")) == 1.0) to->SetFloat(OpenPbr("specular_weight"), 1.0);
  ConvertSubsurfaceRadius(node, to);
  const Vector opacity = node->GetColor(Standard("opacity"));
  // Three opacity channels become one by their average: (1, 0.5, 0) gives 0.5.
  to->SetFloat(OpenPbr("geometry_opacity"), (opacity.x + opacity.y + opacity.z) * 0.3333333333333333);
  // The scale is switched on only for a positive stored dispersion; at 0 it keeps the new node's
  // value.
  if (node->GetFloat(Standard("transmission_dispersion")) > 0.0)
    to->SetFloat(OpenPbr("transmission_dispersion_scale"), 1.0);
  // An emission weight of 0.5 becomes a luminance of 500.
  to->SetFloat(OpenPbr("emission_luminance"), node->GetFloat(Standard("emission")) * 1000.0);
  ConvertThinFilm(node, to);
  // Comes after every read of the old node's values and connections.
  OstrelShaderNetwork::RemoveShaderNode(node);
  ShowInEditor(to);
}

// The node editor's "convert_to_openpbr" command, inside the command's transaction.
void ConvertStandardSurfaceToOpenPBR(OstrelGraphShaderNode& node) { ConvertStandardSurfaceToOpenPBR(static_cast<OstrelShaderNode*>(&node)); }

void ConvertMaterialsToOpenPBR(BaseDocument* doc, const std::vector<BaseMaterial*>& materials) {
  if (!doc || materials.empty()) return;
  // Legacy materials are gathered first so that an undo step is opened only when there is at least
  // one.
  std::vector<BaseMaterial*> legacy;
  for (BaseMaterial* material : materials)
    if (OstrelShaderNetwork::IsShaderNetworkMaterial(material)) legacy.push_back(material);
  if (!legacy.empty()) {
    doc->StartUndo();
    for (BaseMaterial* material : legacy) {
      for (const auto& node : StandardSurfaceNodes(material)) {
        // Logged before the conversion, while the node still exists to give its name.
        LogConversion(node.get(), material);
        // Records the material's state ahead of each change, inside the single step opened above,
        // so one undo reverts all legacy materials together.
        doc->AddUndo(UNDOTYPE_CHANGE, material);
        ConvertStandardSurfaceToOpenPBR(node.get());
      }
    }
    doc->EndUndo();
  }
  for (BaseMaterial* material : materials) {
    if (!IsOstrelNodeMaterial(material)) continue;
    const OwnedNodes nodes = StandardSurfaceNodes(material);
    // Skips the material before a transaction is opened on its graph.
    if (nodes.empty()) continue;
    const OstrelMaterialGraph network = OstrelShaderNetwork::ReadMaterialGraph(material);
    // Lives until the end of this loop pass and so spans all conversions in this material; the
    // conversion functions open none themselves.
    OstrelGraphTransaction edit(network);
    for (const auto& node : nodes) {
      LogConversion(node.get(), material);
      ConvertStandardSurfaceToOpenPBR(node.get());
    }
  }
  // Tells the host that the scene changed, once for the whole list.
  EventAdd();
}
