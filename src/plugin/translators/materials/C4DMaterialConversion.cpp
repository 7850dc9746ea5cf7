// Conversion of a standard material into a renderer material (shader-network or node
// material, by preference) whose network does what the standard material does.
#include <initializer_list>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_bitmap.h"
#include "c4d_baseshader.h"
#include "c4d_graphview.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/translators/materials/C4DMaterialTranslator.h"
#include "plugin/translators/materials/OstrelShaderNetworkMaterialTranslator.h"
#include "plugin/translators/materials/StandardMaterialNodes.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"

namespace sp = ShaderParamTable;
namespace ss = ShaderParamTable::standard_surface;

namespace {

// Writes the plain values only; textured colours are connected over them afterwards by the layer
// builders. Opacity is absent because CreateOpacityNode alone deals with it. The colours in s must
// already be in their final colour space, as they are copied from here.
void SetSurfaceParameters(OstrelShaderNode* main, const StandardMaterialSettings& s) {
  main->SetColor(ss::BASE_COLOR, s.baseColor.color);
  main->SetFloat(ss::BASE, s.base);
  main->SetFloat(ss::DIFFUSE_ROUGHNESS, s.diffuseRoughness);
  main->SetColor(ss::SPECULAR_COLOR, s.specularColor.color.color);
  main->SetFloat(ss::SPECULAR, s.specular);
  main->SetFloat(ss::SPECULAR_ROUGHNESS, s.specularRoughness);
  main->SetFloat(ss::SPECULAR_ANISOTROPY, s.specularAnisotropy);
  main->SetFloat(ss::SPECULAR_ROTATION, s.specularRotation);
  main->SetFloat(ss::SPECULAR_IOR, s.specularIOR);
  main->SetColor(ss::COAT_COLOR, s.coatColor.color.color);
  main->SetFloat(ss::COAT, s.coat);
  main->SetFloat(ss::COAT_IOR, s.coatIOR);
  main->SetFloat(ss::COAT_ROUGHNESS, s.coatRoughness);
  main->SetColor(ss::TRANSMISSION_COLOR, s.transmissionColor.color);
  main->SetFloat(ss::TRANSMISSION, s.transmission);
  main->SetFloat(ss::TRANSMISSION_EXTRA_ROUGHNESS, s.transmissionExtraRoughness);
  main->SetFloat(ss::TRANSMISSION_DEPTH, s.transmissionDepth);
  main->SetColor(ss::EMISSION_COLOR, s.emissionColor.color);
  main->SetFloat(ss::EMISSION, s.emission);
}

// Hands out the column's y positions, in order, to the builders that make a node.
class Column {
public:
  // After a sixth node _used is 6; the clamp then repeats the last position, -200, instead of
  // reading past the array.
  Int32 Next() const { return _positions[_used < 6 ? _used : 5]; }
  // A builder that made no node uses up no position. If the base colour makes a node at 50 and the
  // specular makes none at 0, the coat is offered 0 again, so the column has no gaps.
  void Take(const ShaderNodePtr& node) {
    if (node) ++_used;
  }

private:
  static constexpr Int32 _positions[6] = {50, 0, -50, -100, -150, -200};
  int _used = 0;
};

}  // namespace

// Returns the new material, or null if there is none to convert or its surface node cannot be
// made. The settings are read once into s and the network is then built from the surface node
// outwards. Neither result nor secondMaterial is inserted into a document here, so both are left
// to the caller.
BaseMaterial* C4DMaterialTranslator::BuildShaderNetwork(BaseMaterial* material, BaseDocument* doc,
                                                        BaseMaterial*& secondMaterial) {
  // Cleared ahead of the early returns, so the caller never reads a stale pointer after a failure.
  secondMaterial = nullptr;
  if (!material) return nullptr;
  if (!doc) doc = material->GetDocument();
  StandardMaterialSettings s;
  ReadStandardMaterialSettings(this, material, s, doc);
  const std::string materialName = material->GetName().GetUtf8();

  BaseMaterial* result = OstrelShaderNetwork::AllocPreferredMaterial(material->GetName());
  if (!result) return nullptr;
  const OstrelMaterialGraph graph = OstrelShaderNetwork::ReadMaterialGraph(result);
  // Has to happen before the first node is filled, since the nodes receive copies of the colours.
  // Legacy networks keep the colours as read.
  if (IsNodeMaterial(result)) s.ConvertColors(GetDocumentWorkingProfile(doc), ColorProfile::GetDefaultLinearRGB());
  const MaterialNodeBuild build{graph, materialName};

  {
    // A legacy network needs no transaction: the scope then stays closed.
    OstrelGraphTransaction transaction(graph.graph);
    ShaderNodePtr main = CreateEntryNode(build, EntryNames::kStandardSurface, 150, 100, "main");
    if (!main) {
      // Without its surface node the new material would replace the original by an empty
      // one: nothing is answered, and what was built is freed.
      LogError("Failed to create standard_surface shader in %s", materialName.c_str());
      // Ends the transaction while the graph still exists. Left to the end of the scope, it would
      // close only after the material and its graph had been freed.
      transaction = OstrelGraphTransaction();
      BaseMaterial::Free(result);
      return nullptr;
    }
    SetSurfaceParameters(main.get(), s);

    Column column;
    // Next() is evaluated as an argument and so before Take() counts the node: each builder sees
    // the first free position. An empty result just means that this input keeps its plain value.
    column.Take(CreateLayerColorNode(build, s.baseColor, 0, column.Next(), main.get(), ss::BASE_COLOR, String("base")));
    column.Take(CreateLayerColorMaskNode(build, s.specularColor, 0, column.Next(), main.get(), ss::SPECULAR_COLOR,
                                         String("specular")));
    column.Take(CreateLayerColorMaskNode(build, s.coatColor, 0, column.Next(), main.get(), ss::COAT_COLOR, String("coat")));
    column.Take(CreateLayerColorNode(build, s.transmissionColor, 0, column.Next(), main.get(), ss::TRANSMISSION_COLOR,
                                     String("transmission")));
    column.Take(CreateLayerColorNode(build, s.emissionColor, 0, column.Next(), main.get(), ss::EMISSION_COLOR,
                                     String("emission")));
    column.Take(CreateOpacityNode(build, s.alpha, 0, column.Next(), main.get(), ss::OPACITY, String("opacity")));
    OstrelShaderNetwork::ConnectToRoot(main.get(), sp::OUTPUT, OSTREL_ROOT_PORT_SHADER);

    // Stays null when bump is off or its node could not be made. The normal map below relies on
    // this to choose its position and its target.
    ShaderNodePtr bump;
    if (s.bumpEnabled) {
      bump = CreateEntryNode(build, EntryNames::kBump2d, 0, 100, "bump");
      if (bump) {
        bump->SetFloat(sp::bump2d::BUMP_HEIGHT, s.bumpStrength);
        CreateHostShaderNode(build, s.bumpTexture, -150, 50, bump.get(), sp::bump2d::BUMP_MAP, String("bump_map"), true);
        OstrelShaderNetwork::Connect(bump.get(), sp::OUTPUT, main.get(), ss::NORMAL);
      } else {
        // Unlike a missing surface node, a missing bump, normal or displacement node is only
        // logged; the material remains usable without it.
        LogError("Failed to create bump2d shader in %s", materialName.c_str());
      }
    }
    if (s.normalEnabled) {
      // With a bump node at x = 0 the normal map moves one column left to -150 and its texture to
      // -300; without one they sit at 0 and -150.
      ShaderNodePtr normal = CreateEntryNode(build, EntryNames::kNormalMap, bump ? -150 : 0, 100, "normal");
      if (normal) {
        namespace nm = sp::normal_map;
        normal->SetBool(nm::TANGENT_SPACE, s.normalTangentSpace);
        normal->SetBool(nm::INVERT_X, s.normalInvertX);
        normal->SetBool(nm::INVERT_Y, s.normalInvertY);
        normal->SetBool(nm::INVERT_Z, s.normalInvertZ);
        normal->SetInt32(nm::ORDER, s.normalOrder);
        normal->SetBool(nm::COLOR_TO_SIGNED, true);
        normal->SetFloat(nm::STRENGTH, s.normalStrength);
        CreateHostShaderNode(build, s.normalTexture, bump ? -300 : -150, 50, normal.get(), nm::INPUT,
                             String(EntryNames::kNormalMap), true);
        // The surface has a single normal input, and an existing bump node already occupies it.
        // The normal map is therefore chained in front of the bump, so that both take effect, and
        // goes to the surface directly only when there is no bump.
        if (bump)
          OstrelShaderNetwork::Connect(normal.get(), sp::OUTPUT, bump.get(), sp::bump2d::NORMAL);
        else
          OstrelShaderNetwork::Connect(normal.get(), sp::OUTPUT, main.get(), ss::NORMAL);
      } else {
        LogError("Failed to create normal_map shader in %s", materialName.c_str());
      }
    }
    if (s.displacement.enabled) {
      ShaderNodePtr displacement = CreateEntryNode(build, EntryNames::kDisplacement, 150, 300, "displacement");
      if (displacement) {
        namespace dp = sp::displacement;
        const DisplacementSettings& d = s.displacement;
        displacement->SetInt32(dp::MODE, d.vector ? 1 : 0);
        // The map goes to the input that belongs to the mode set above. Only that mode's settings
        // are written below; those of the other mode keep the node's defaults.
        CreateDisplacementMapNode(build, d, 0, 350, displacement.get(), d.vector ? dp::VECTOR_INPUT : dp::NORMAL_INPUT,
                                  String("disp_map"));
        if (!d.vector) {
          displacement->SetFloat(dp::NORMAL_SCALE, d.scale);
          displacement->SetFloat(dp::NORMAL_ZERO_VALUE, d.zeroValue);
        } else {
          displacement->SetFloat(dp::VECTOR_SCALE, d.scale);
          displacement->SetBool(dp::VECTOR_COLOR_TO_SIGNED, d.vectorColorToSigned);
          displacement->SetInt32(dp::VECTOR_SPACE, d.vectorSpace);
          displacement->SetInt32(dp::VECTOR_ORDER, d.vectorOrder);
          displacement->SetBool(dp::VECTOR_INVERT_X, d.vectorInvertX);
          displacement->SetBool(dp::VECTOR_INVERT_Y, d.vectorInvertY);
          displacement->SetBool(dp::VECTOR_INVERT_Z, d.vectorInvertZ);
        }
        OstrelShaderNetwork::ConnectToRoot(displacement.get(), sp::OUTPUT, OSTREL_ROOT_PORT_DISPLACEMENT);
      } else {
        LogError("Failed to create displacement shader in %s", materialName.c_str());
      }
    }

    // The alpha of a legacy material: a second material for an inverted or image alpha,
    // else a copy of the alpha texture as the material's mask shader.
    if (graph.nodeMaster && s.alpha.texture) {
      BaseMaterial* alpha = CreateAlphaNetworkMaterial(s.alpha, String(_shortName + "|alpha_network"), materialName);
      BaseContainer* data = result->GetDataInstance();
      if (alpha) {
        // The material's mask entry is only a link and does not own the alpha material, so the
        // caller must receive the pointer as well to insert or free it.
        secondMaterial = alpha;
        alpha->SetName(String(materialName + "_alpha"));
        data->SetLink(SHADER_NETWORK_MASK_ELEMENT, alpha);
      } else if (auto* copy = static_cast<BaseShader*>(s.alpha.texture->GetClone())) {
        // Inserting the copy hands it over to the new material, which frees it later. The link
        // alone would not keep it, and linking the original shader would tie the result to the old
        // material.
        result->InsertShader(copy);
        data->SetLink(SHADER_NETWORK_MASK_SHADER, copy);
      }
    }
    // Only a node of the GV kind wraps a GvNode, so the kind is tested before the casts; for other
    // kinds gv is null and the step is skipped.
    if (GvNode* gv = main->GetKind() == OSTREL_NODE_KIND_GV
                         ? static_cast<GvNode*>(static_cast<OstrelBaseShaderNode*>(main.get())->GetObject())
                         : nullptr)
      OstrelShaderNetwork::SetActiveGvNodeIndex(gv);
  }
  // The inner scope has ended by now, so the transaction is closed before the caller gets the
  // material.
  return result;
}
