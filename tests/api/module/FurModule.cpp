// An external module of the renderer plug-in, built only from the published client sources
// and the host SDK (and the renderer core for its node values): it reaches the plug-in
// through the host's libraries alone. It translates host lights into renderer point lights
// and reports each step on the console ("fur: ...").
//
// It registers its module "Fur" when the plug-in announces its libraries, and a second
// module "FurLate" when asked later with plug-in message kRegisterLateMessage. Plug-in
// message kBuildSkinMessage makes the node material "Fur skin" in the active document
// through the material library alone, then tries an edit that it drops; its command "Fur
// skin" does that and makes the legacy shader-network material "Fur coat" beside it. Its
// command "Fur operators" asks the renderer, as any plug-in may, to render the document's
// first operator object that renders (the renderer's core message 1037879 with the code 1080).
#include <cstring>
#include <memory>

#include "api/tamrik_lib.h"
#include "api/tamrik_material_lib.h"
#include "c4d.h"
#include "ox/ox.h"

MAXON_MODULE_ID("com.example.fur");

namespace {

constexpr Int32 kRegisterLateMessage = 1060100;
constexpr Int32 kBuildSkinMessage = 1060101;
constexpr Int32 kBuildSkinCommand = 1060102;
constexpr Int32 kLinkOperatorsCommand = 1060103;
// The renderer's core message and its code that link the render settings to an operator object.
constexpr Int32 kRendererMessage = 1037879;
constexpr UInt64 kLinkOperatorsCode = 1080;

class FurLight : public tamrik_lib::BaseTranslator {
public:
  FurLight() : BaseTranslator(maxon::String("FurLight")) {}
  Int32 GetKind() override { return tamrik_lib::kGenericTranslator; }
  const char* GetNodeEntryName() override { return "point_light"; }

  void Export(Int32 step) override {
    BaseList2D* element = GetElement();
    OtNode* node = GetNode();
    if (!element || !node) {
      ApplicationOutput("fur: no element or node");
      return;
    }
    const OtMatrix matrix = ConvertMatrix(static_cast<BaseObject*>(element)->GetMg());
    const OtRGB color = ConvertColor(Vector(1.0, 0.5, 0.25));
    OxNodeSetMatrix(node, "matrix", matrix);
    OxNodeSetRGB(node, "color", color.r, color.g, color.b);
    ApplicationOutput("fur: exported @ step @ at @ @ @ color @ @ @", element->GetName(), step, matrix[3][0],
                      matrix[3][1], matrix[3][2], color.r, color.g, color.b);
  }
};

tamrik_lib::BaseTranslator* MakeTranslator(BaseList2D* element, RenderContext*, const tamrik_lib::ModuleInfo* info) {
  if (!element || !info || element->GetType() != Olight) return nullptr;
  return new FurLight();
}

void Register(const char* name) {
  if (!tamrik_lib::IsCompatible(maxon::String(name))) return;
  tamrik_lib::ModuleInfo info{maxon::String(name)};
  info.factory = MakeTranslator;
  tamrik_lib::RegisterModule(info);
  ApplicationOutput("fur: registered @ (interface @, plug-in @)", name, tamrik_lib::GetAbiVersion(),
                    tamrik_lib::GetPluginVersion(nullptr, nullptr, nullptr, nullptr));
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

bool SameNode(const tamrik_lib::NodesGraphNode& a, const tamrik_lib::NodesGraphNode& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

void BuildSkin() {
  using tamrik_lib::NodesGraphNode;
  tamrik_lib::OstrelNodeMaterial skin(maxon::String("Fur skin"));
  BaseDocument* doc = GetActiveDocument();
  if (!skin.IsValid() || !doc) {
    ApplicationOutput("fur: no node material");
    return;
  }
  doc->InsertMaterial(skin.GetMaterial());
  NodesGraphNode surface;
  {
    const tamrik_lib::TransactionGuard edit(&skin);
    surface = skin.CreateShader("standard_surface", maxon::String("Skin"));
    const NodesGraphNode map = skin.CreateShader("image", maxon::String("Fur map"));
    const NodesGraphNode tint = skin.CreateShader("multiply", maxon::String("Tint"));
    skin.Connect(map, "output", surface, "base_color");
    skin.Connect(tint, "output", surface, "specular_color");
    skin.ConnectRoot(surface, "output", tamrik_lib::kShaderRoot);
    skin.ConnectRoot(map, "output", tamrik_lib::kDisplacementRoot);
    skin.Disconnect(surface, "specular_color");
    skin.DisconnectRoot(tamrik_lib::kDisplacementRoot);
    skin.RemoveShader(tint);
  }
  {
    // Dropped without a commit: the stray node and the freed root go with it.
    tamrik_lib::OstrelNodeMaterial edit(skin.GetMaterial());
    edit.BeginTransaction();
    edit.CreateShader("flat", maxon::String("Stray"));
    edit.DisconnectRoot(tamrik_lib::kShaderRoot);
  }
  ApplicationOutput("fur: Fur skin has @ shaders, @ connections, surface Skin @, displacement @", skin.GetShaders().GetCount(),
                    skin.GetConnections().GetCount(), YesNo(SameNode(skin.GetSurfaceShader(), surface)),
                    YesNo(!skin.GetDisplacementShader().IsEmpty()));
}

// The legacy twin of the skin, "Fur coat": a renderer shader network whose ports are the
// renderer parameters' ids (the interface's hash of "entry.parameter").
void BuildCoat() {
  tamrik_lib::OstrelLegacyMaterial coat(maxon::String("Fur coat"));
  BaseDocument* doc = GetActiveDocument();
  if (!coat.IsValid() || !doc) {
    ApplicationOutput("fur: no legacy material");
    return;
  }
  doc->InsertMaterial(coat.GetMaterial());
  GvNode* surface = coat.CreateShader("standard_surface", maxon::String("Coat"));
  GvNode* map = coat.CreateShader("image", maxon::String("Coat map"));
  GvNode* tint = coat.CreateShader("multiply", maxon::String("Tint"));
  const Int32 baseColor = tamrik_lib::HashString(maxon::String("standard_surface.base_color"));
  const Int32 specularColor = tamrik_lib::HashString(maxon::String("standard_surface.specular_color"));
  coat.Connect(map, 0, surface, baseColor);
  coat.Connect(tint, 0, surface, specularColor);
  coat.ConnectRoot(surface, 0, tamrik_lib::kShaderRoot);
  coat.ConnectRoot(map, 0, tamrik_lib::kDisplacementRoot);
  coat.Disconnect(surface, specularColor);
  coat.DisconnectRoot(tamrik_lib::kDisplacementRoot);
  coat.RemoveShader(tint);
  coat.Update();
  ApplicationOutput("fur: Fur coat has @ shaders, @ connections, surface Coat @, displacement @", coat.GetShaders().GetCount(),
                    coat.GetConnections().GetCount(), YesNo(coat.GetSurfaceShader() == surface),
                    YesNo(coat.GetDisplacementShader() != nullptr));
}


class BuildSkinCommand : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    BuildSkin();
    BuildCoat();
    return true;
  }
};

class LinkOperatorsCommand : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    ApplicationOutput("fur: asks the renderer for the scene's operators");
    return SpecialEventAdd(kRendererMessage, kLinkOperatorsCode, 0);
  }
};

}  // namespace

// The host owns a registered command object.
Bool PluginStart() {
  return RegisterCommandPlugin(kBuildSkinCommand, String("Fur skin"), 0, nullptr, String(),
                               std::make_unique<BuildSkinCommand>().release()) &&
         RegisterCommandPlugin(kLinkOperatorsCommand, String("Fur operators"), 0, nullptr, String(),
                               std::make_unique<LinkOperatorsCommand>().release());
}

Bool PluginMessage(Int32 id, void*) {
  if (id == tamrik_lib::kModulesRegisterMessage) {
    Register("Fur");
    return true;
  }
  if (id == kRegisterLateMessage) {
    Register("FurLate");
    return true;
  }
  if (id == kBuildSkinMessage) {
    BuildSkin();
    return true;
  }
  return false;
}

void PluginEnd() {}
