// "Isolate selected": only the isolated objects, lights and materials render normally; the
// rest of the geometry becomes a black hold-out, other lights go off, and with materials
// isolated only the isolated shaders reach the surfaces. The universe alone is rewritten,
// after every export and before the render begins; the next full export restores it.
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

constexpr Int32 kFirstIsolatedId = 101;
// Root inputs of a shader-network material.
const char* const kMatteName = "__ox_matte";

std::vector<OtNode*> NodesOfType(OtUniverse* universe, int mask) {
  std::vector<OtNode*> nodes;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, mask);
  while (!OxNodeIteratorFinished(it))
    if (OtNode* node = OxNodeIteratorGetNext(it)) nodes.push_back(node);
  OxNodeIteratorDestroy(it);
  return nodes;
}

void AddTranslatorNodes(AbstractTranslator* translator, std::set<OtNode*>& nodes) {
  if (translator) translator->CollectNodes(&nodes);
}

// A shape's "shader" or "disp_map" as geometry translators write it: an array of shaders, or
// one shader node.
struct ShaderSlot {
  OtNode* shape;
  OtString name;
  bool isArray = false;
  std::vector<OtNode*> shaders;

  ShaderSlot(OtNode* node, OtString param) : shape(node), name(param) {
    if (!Exists()) return;
    // The stored value tells the form: an array when one was set, else one node (or none).
    if (const OtArray* array = OxNodeGetArray(node, param)) {
      isArray = true;
      for (uint32_t i = 0; i < OxArrayGetNumElements(array); ++i)
        shaders.push_back(static_cast<OtNode*>(OxArrayGetPtr(array, i)));
    } else if (auto* shader = static_cast<OtNode*>(OxNodeGetPtr(node, param))) {
      shaders.push_back(shader);
    }
  }

  bool Exists() const { return OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(shape), name) != nullptr; }

  void Store() const {
    if (!isArray) {
      OxNodeSetPtr(shape, name, shaders.empty() ? nullptr : shaders.front());
      return;
    }
    OtArray* array = OxArrayAllocate(static_cast<uint32_t>(shaders.size()), 1, OX_TYPE_NODE);
    for (size_t i = 0; i < shaders.size(); ++i) OxArraySetPtr(array, static_cast<uint32_t>(i), shaders[i]);
    OxNodeSetArray(shape, name, array);
  }
};

OtNode* FindSelectedUpstreamWalk(OtNode* node, const std::set<OtNode*>& selected, std::set<OtNode*>& visited) {
  if (!node) return nullptr;
  if (selected.count(node)) return node;
  // A node seen before led nowhere (or is on the current path of a cyclic network).
  if (!visited.insert(node).second) return nullptr;
  OtParamIterator* it = OxNodeEntryGetParamIterator(OxNodeGetNodeEntry(node));
  OtNode* found = nullptr;
  while (!found && !OxParamIteratorFinished(it)) {
    const OtParamEntry* param = OxParamIteratorGetNext(it);
    const OtString name = OxParamGetName(param);
    if (OxNodeIsLinked(node, name)) found = FindSelectedUpstreamWalk(OxNodeGetLink(node, name), selected, visited);
  }
  OxParamIteratorDestroy(it);
  return found;
}

}  // namespace

OtNode* IPRenderer::FindSelectedUpstream(OtNode* shader, const std::set<OtNode*>& selected) {
  std::set<OtNode*> visited;
  return FindSelectedUpstreamWalk(shader, selected, visited);
}

void IPRenderer::CollectIsolation(BaseContainer& out, const IprIsolationSettings& flags) {
  BaseDocument* doc = _context ? _context->GetDocument() : nullptr;
  if (!doc) return;
  AtomArray selection;
  doc->GetActiveObjects(selection, GETACTIVEOBJECTFLAGS_CHILDREN);
  std::vector<BaseObject*> objects;
  std::set<BaseObject*> seen;
  auto add = [&](BaseObject* object) {
    if (object && seen.insert(object).second) objects.push_back(object);
  };
  for (Int32 i = 0; i < selection.GetCount(); ++i) {
    auto* object = static_cast<BaseObject*>(selection.GetIndex(i));
    add(object);
    if (!flags.descendants || !object) continue;
    ObjectArray descendants;
    CollectDescendants(object, descendants);
    for (BaseObject* descendant : descendants) add(descendant);
  }
  Int32 id = kFirstIsolatedId;
  for (BaseObject* object : objects)
    if (IsLightObject(object) ? flags.lights : flags.objects) out.SetLink(id++, object);
  if (!flags.materials) return;
  AtomArray materials;
  doc->GetActiveMaterials(materials);
  for (Int32 i = 0; i < materials.GetCount(); ++i)
    if (auto* material = static_cast<BaseList2D*>(materials.GetIndex(i))) out.SetLink(id++, material);
}

void IPRenderer::ApplyIsolation() {
  OtUniverse* universe = _context ? _context->GetUniverse() : nullptr;
  BaseDocument* doc = _context ? _context->GetDocument() : nullptr;
  if (!universe || !doc) return;

  std::set<OtNode*> collected;
  for (Int index = 0;; ++index) {
    const Int32 id = _isolatedElements.GetIndexId(index);
    if (id == -1) break;  // past the last entry
    BaseList2D* element = _isolatedElements.GetLink(id, doc);
    if (!element) continue;
    if (element->GetType() == kOstrelShaderNetworkMaterialId) {
      GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(element);
      for (Int32 port : {OSTREL_ROOT_PORT_SHADER, OSTREL_ROOT_PORT_DISPLACEMENT})
        if (GvNode* node = master ? OstrelShaderNetwork::GetGvRootInputNode(master, port) : nullptr)
          AddTranslatorNodes(_context->FindTranslator(OstrelShaderNetwork::GetGvNodeObject(node)), collected);
    } else if (element->IsInstanceOf(Mbase) && IsNodeMaterial(static_cast<BaseMaterial*>(element))) {
      AbstractTranslator* translator = _context->FindTranslator(element);
      if (!translator) continue;
      OstrelGraphShaderNetwork network;
      const maxon::Error error =
          network.Read(static_cast<BaseMaterial*>(element), OstrelGraphShaderNetwork::READ_ALL, true, true, false);
      if (error) {
        LogErrorResult(error, "Failed to read shaders of material %s", StringToStdString(element->GetName()).c_str());
        continue;
      }
      for (const maxon::NodePath& root : {network.GetShaderRootNode(), network.GetDisplacementRootNode()})
        AddTranslatorNodes(translator->FindGraphNode(root), collected);
    } else {
      AddTranslatorNodes(_context->FindTranslator(element), collected);
    }
  }
  if (collected.empty()) return;

  std::set<OtNode*> lights, shapes, shaders;
  for (OtNode* node : collected) {
    switch (OxNodeEntryGetType(OxNodeGetNodeEntry(node))) {
      case OX_NODE_LIGHT: lights.insert(node); break;
      case OX_NODE_SHAPE: shapes.insert(node); break;
      case OX_NODE_SHADER: shaders.insert(node); break;
      default: break;
    }
  }

  OtNode* matte = OxNodeLookUpByName(universe, kMatteName);
  if (!matte) matte = OxNode(universe, EntryNames::kMatte, kMatteName);

  if (!lights.empty())
    for (OtNode* light : NodesOfType(universe, OX_NODE_LIGHT)) OxNodeSetDisabled(light, !lights.count(light));

  const std::vector<OtNode*> allShapes = NodesOfType(universe, OX_NODE_SHAPE);
  if (!shapes.empty())
    for (OtNode* shape : allShapes) {
      if (shapes.count(shape)) continue;
      ShaderSlot slot(shape, "shader");
      if (!slot.Exists()) continue;
      // Every shader of the shape becomes the matte; an empty list gets the matte alone. The
      // parameter keeps its stored form: the core refuses one node pointer written into an
      // array of shaders, and the shape would render with its own shaders, not isolated.
      if (slot.shaders.empty()) slot.shaders.push_back(matte);
      for (OtNode*& shader : slot.shaders) shader = matte;
      slot.Store();
    }

  if (!shaders.empty())
    for (OtNode* shape : allShapes) {
      ShaderSlot slot(shape, "shader");
      if (slot.Exists()) {
        for (OtNode*& shader : slot.shaders) {
          OtNode* kept = FindSelectedUpstream(shader, shaders);
          shader = kept ? kept : matte;
        }
        slot.Store();
      }
      if (!OxNodeIs(shape, EntryNames::kPolymesh)) continue;
      ShaderSlot displacement(shape, "disp_map");
      if (!displacement.Exists()) continue;
      for (OtNode*& shader : displacement.shaders) shader = FindSelectedUpstream(shader, shaders);
      // An array keeps its nulls (one per face shader); a single displacement is cleared.
      displacement.Store();
    }

  OtNode* options = OxUniverseGetOptions(universe);
  if (auto* override = options ? static_cast<OtNode*>(OxNodeGetPtr(options, ParamNames::kShaderOverride)) : nullptr) {
    OxNodeSetPtr(options, ParamNames::kShaderOverride, nullptr);
    for (OtNode* shape : allShapes) {
      ShaderSlot slot(shape, "shader");
      if (!slot.Exists()) continue;
      for (OtNode*& shader : slot.shaders)
        if (shader != matte) shader = override;
      slot.Store();
    }
  }
}
