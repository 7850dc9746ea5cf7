// An external module of the renderer plug-in, built only from the published client sources
// and the host SDK (and the renderer core for its node values): it reaches the plug-in
// through the host's libraries alone. It translates host lights into renderer point lights
// and reports each step on the console ("fur: ...").
//
// It registers its module "Fur", with the folder of the renderer plug-ins it brings ("shaders"
// beside it), when the plug-in announces its libraries, and a second
// module "FurLate" when asked later with plug-in message kRegisterLateMessage. Plug-in
// message kBuildSkinMessage makes the node material "Fur skin" in the active document
// through the material library alone, then tries an edit that it drops; its command "Fur
// skin" does that and makes the legacy shader-network material "Fur coat" beside it. Its
// command "Fur convert" says which of the active document's materials are the renderer's, and
// of which kind, and converts each legacy one into a node material set after it. Its command
// "Fur operators" asks the renderer, as any plug-in may, to render the document's first
// operator object that renders (the renderer's core message 1037879 with the code 1080).
//
// It brings elements of its own, each translated by a translator of one kind: the object "Fur
// ball" (geometry: a renderer sphere of its radius, shaded as its texture tag says or with the
// node of the element it links, with the job's converted values written on it), the material
// "Fur material" (material: a standard surface of its colour), the generator "Fur tuft" (object
// generator: its cache, a host sphere, rendered by the plug-in) and the object "Fur swarm"
// (instancer: copies of its first child side by side).
#include <algorithm>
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
constexpr Int32 kConvertCommand = 1060104;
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

// The module's own elements and their parameters.
constexpr Int32 kFurBall = 1060110, kFurMaterial = 1060111, kFurTuft = 1060112, kFurSwarm = 1060113;
enum : Int32 {
  kBallRadius = 1000,  // Float: in the document's units
  kBallShading = 1001,  // link: the element whose renderer node shades the ball (none: its texture tag)
  kBallTint = 1002,     // Vector: a colour written on the ball's node
  kBallTintAlpha = 1003,  // Float: its alpha
  kBallTip = 1004,      // Vector: a direction written on the ball's node
  kMaterialColor = 1000,  // Vector: the fur material's colour
  kTuftRadius = 1000,   // Float: the radius of the tuft's sphere
  kSwarmCount = 1000,   // Int32: the copies of the first child
  kSwarmStep = 1001,    // Vector: from one copy to the next
};

struct FurBallData : ObjectData {
  static NodeData* Alloc() { return NewObjClear<FurBallData>(); }
  Bool Init(GeListNode* node, Bool) override {
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    bc->SetFloat(kBallRadius, 50.0);
    bc->SetVector(kBallTint, Vector(0.2, 0.4, 0.8));
    bc->SetFloat(kBallTintAlpha, 0.5);
    bc->SetVector(kBallTip, Vector(10.0, 20.0, 30.0));
    return true;
  }
};

struct FurMaterialData : MaterialData {
  static NodeData* Alloc() { return NewObjClear<FurMaterialData>(); }
  Bool Init(GeListNode* node, Bool) override {
    static_cast<BaseList2D*>(node)->GetDataInstance()->SetVector(kMaterialColor, Vector(0.9, 0.8, 0.1));
    return true;
  }
};

// A generator whose cache is one host sphere.
struct FurTuftData : ObjectData {
  static NodeData* Alloc() { return NewObjClear<FurTuftData>(); }
  Bool Init(GeListNode* node, Bool) override {
    static_cast<BaseList2D*>(node)->GetDataInstance()->SetFloat(kTuftRadius, 60.0);
    return true;
  }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    BaseObject* sphere = BaseObject::Alloc(Osphere);
    if (!sphere) return nullptr;
    sphere->SetName(String("Tuft sphere"));
    sphere->SetParameter(DescID(PRIM_SPHERE_RAD), GeData(op->GetDataInstance()->GetFloat(kTuftRadius, 60.0)), DESCFLAGS_SET_NONE);
    return sphere;
  }
};

struct FurSwarmData : ObjectData {
  static NodeData* Alloc() { return NewObjClear<FurSwarmData>(); }
  Bool Init(GeListNode* node, Bool) override {
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    bc->SetInt32(kSwarmCount, 3);
    bc->SetVector(kSwarmStep, Vector(120.0, 0.0, 0.0));
    return true;
  }
};

// The ball as a renderer sphere: the geometry base places it and shades it from its texture tag;
// a linked element's node shades it instead, and the job's services write their values on it.
class FurBall : public tamrik_lib::BaseTranslator {
public:
  FurBall() : BaseTranslator(maxon::String("FurBall")) {}
  Int32 GetKind() override { return tamrik_lib::kGeometryTranslator; }
  const char* GetNodeEntryName() override { return "sphere"; }

  void Export(Int32 step) override {
    BaseExport(step);
    BaseList2D* element = GetElement();
    OtNode* node = GetNode();
    if (step > 0 || !element || !node) return;
    const BaseContainer* bc = element->GetDataInstance();
    const Float scale = GetUnitScale();
    OxNodeSetFlt(node, "radius", static_cast<float>(bc->GetFloat(kBallRadius) * scale));
    if (BaseList2D* shading = bc->GetLink(kBallShading, GetDocument())) {
      OtNode* shader = GetElementNode(shading);
      if (shader) OxNodeSetPtr(node, "shader", shader);
      ApplicationOutput("fur: @ shaded by the node of @: @", element->GetName(), shading->GetName(), shader ? "yes" : "no");
    }
    const Vector tintColour = bc->GetVector(kBallTint);
    const OtRGB tint = ConvertVectorColor(tintColour);
    const OtRGBA tintAlpha = ConvertColorAlpha(ColorA(tintColour.x, tintColour.y, tintColour.z, bc->GetFloat(kBallTintAlpha)));
    const OtVector tip = ConvertVector(bc->GetVector(kBallTip));
    Declare(node, "fur_tint", "constant RGB");
    OxNodeSetRGB(node, "fur_tint", tint.r, tint.g, tint.b);
    Declare(node, "fur_tint_alpha", "constant RGBA");
    OxNodeSetRGBA(node, "fur_tint_alpha", tintAlpha.r, tintAlpha.g, tintAlpha.b, tintAlpha.a);
    Declare(node, "fur_tip", "constant VECTOR");
    OxNodeSetVec(node, "fur_tip", tip.x, tip.y, tip.z);
    Declare(node, "fur_unit_scale", "constant FLOAT");
    OxNodeSetFlt(node, "fur_unit_scale", static_cast<float>(scale));
    BaseDocument* doc = GetDocument();
    Declare(node, "fur_document", "constant STRING");
    OxNodeSetStr(node, "fur_document", doc ? doc->GetName().GetUtf8().c_str() : "");
  }

private:
  // An interactive render exports the node again: its parameters are declared once.
  static void Declare(OtNode* node, const char* name, const char* declaration) {
    if (!OxNodeLookUpUserParameter(node, name)) OxNodeDeclare(node, name, declaration);
  }
};

class FurMaterial : public tamrik_lib::BaseTranslator {
public:
  FurMaterial() : BaseTranslator(maxon::String("FurMaterial")) {}
  Int32 GetKind() override { return tamrik_lib::kMaterialTranslator; }
  const char* GetNodeEntryName() override { return "standard_surface"; }
  void Export(Int32 step) override {
    BaseExport(step);
    BaseList2D* element = GetElement();
    OtNode* node = GetNode();
    if (step > 0 || !element || !node) return;
    const OtRGB colour = ConvertVectorColor(element->GetDataInstance()->GetVector(kMaterialColor));
    OxNodeSetRGB(node, "base_color", colour.r, colour.g, colour.b);
    OxNodeSetFlt(node, "specular", 0.0f);
  }
};

// The plug-in renders the tuft's cache; the module only says that it lets it.
class FurTuft : public tamrik_lib::BaseTranslator {
public:
  FurTuft() : BaseTranslator(maxon::String("FurTuft")) {}
  Int32 GetKind() override { return tamrik_lib::kObjectGeneratorTranslator; }
  const char* GetNodeEntryName() override { return ""; }
  bool CanCreateChildren() override {
    if (!_said) ApplicationOutput("fur: @ renders its cache", GetElement() ? GetElement()->GetName() : String());
    _said = true;
    return true;
  }

private:
  bool _said = false;
};

// Copies of the swarm's first child, each one step further along.
class FurSwarm : public tamrik_lib::BaseTranslator {
public:
  FurSwarm() : BaseTranslator(maxon::String("FurSwarm")) {}
  Int32 GetKind() override { return tamrik_lib::kInstancerTranslator; }
  const char* GetNodeEntryName() override { return ""; }
  Int32 GetInstanceCount() override {
    BaseObject* swarm = static_cast<BaseObject*>(GetElement());
    return swarm && swarm->GetDown() ? std::max<Int32>(0, swarm->GetDataInstance()->GetInt32(kSwarmCount)) : 0;
  }
  BaseObject** GetInstanceObjects() override {
    const Int32 count = GetInstanceCount();
    if (count == 0) return nullptr;
    auto* objects = new BaseObject*[static_cast<size_t>(count)];
    for (Int32 i = 0; i < count; ++i) objects[i] = static_cast<BaseObject*>(GetElement())->GetDown();
    return objects;
  }
  void GetInstanceData(tamrik_lib::InstanceData* data, Int32) override {
    const Int32 count = GetInstanceCount();
    if (!data || count == 0) return;
    BaseObject* swarm = static_cast<BaseObject*>(GetElement());
    const Vector step = swarm->GetDataInstance()->GetVector(kSwarmStep);
    data->matrices = new Matrix[static_cast<size_t>(count)];
    for (Int32 i = 0; i < count; ++i) {
      Matrix m = swarm->GetMg() * swarm->GetDown()->GetMl();
      m.off += step * static_cast<Float>(i);
      data->matrices[i] = m;
    }
  }
};

tamrik_lib::BaseTranslator* MakeTranslator(BaseList2D* element, RenderContext*, const tamrik_lib::ModuleInfo* info) {
  if (!element || !info) return nullptr;
  switch (element->GetType()) {
    case Olight: return new FurLight();
    case kFurBall: return new FurBall();
    case kFurMaterial: return new FurMaterial();
    case kFurTuft: return new FurTuft();
    case kFurSwarm: return new FurSwarm();
    default: return nullptr;
  }
}

void Register(const char* name) {
  if (!tamrik_lib::IsCompatible(maxon::String(name))) return;
  tamrik_lib::ModuleInfo info{maxon::String(name)};
  info.factory = MakeTranslator;
  // The renderer plug-ins the module brings, in the folder "shaders" beside it.
  info.pluginSearchPath = maxon::String((GeGetPluginPath() + Filename("shaders")).GetString().GetUtf8().c_str());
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

// The document's renderer materials by kind; each legacy one gets a node material of its own,
// made by the renderer's converter and inserted after it.
void ConvertMaterials() {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  ApplicationOutput("fur: interface @.@, renderer core @", tamrik_lib::GetApiVersion(), tamrik_lib::GetAbiVersion(),
                    tamrik_lib::GetCoreVersion(nullptr, nullptr, nullptr, nullptr));
  using tamrik_lib::OstrelMaterial;
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    ApplicationOutput("fur: @: renderer @, legacy @, node @", material->GetName(), YesNo(OstrelMaterial::IsOstrelMaterial(material)),
                      YesNo(OstrelMaterial::IsLegacyMaterial(material)), YesNo(OstrelMaterial::IsNodeMaterial(material)));
    if (!OstrelMaterial::IsLegacyMaterial(material)) continue;
    BaseMaterial* converted = OstrelMaterial::ConvertToNodeMaterial(material);
    if (!converted) {
      ApplicationOutput("fur: @ was not converted", material->GetName());
      continue;
    }
    doc->InsertMaterial(converted, material);
    ApplicationOutput("fur: @ converted, node @", material->GetName(), YesNo(OstrelMaterial::IsNodeMaterial(converted)));
    material = converted;
  }
}

class BuildSkinCommand : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    BuildSkin();
    BuildCoat();
    return true;
  }
};

class ConvertCommand : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    ConvertMaterials();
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
  return RegisterObjectPlugin(kFurBall, String("Fur ball"), 0, &FurBallData::Alloc, String(), nullptr, 0) &&
         RegisterMaterialPlugin(kFurMaterial, String("Fur material"), 0, &FurMaterialData::Alloc, String(), 0) &&
         RegisterObjectPlugin(kFurTuft, String("Fur tuft"), OBJECT_GENERATOR, &FurTuftData::Alloc, String(), nullptr, 0) &&
         RegisterObjectPlugin(kFurSwarm, String("Fur swarm"), 0, &FurSwarmData::Alloc, String(), nullptr, 0) &&
         RegisterCommandPlugin(kBuildSkinCommand, String("Fur skin"), 0, nullptr, String(),
                               std::make_unique<BuildSkinCommand>().release()) &&
         RegisterCommandPlugin(kConvertCommand, String("Fur convert"), 0, nullptr, String(),
                               std::make_unique<ConvertCommand>().release()) &&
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
