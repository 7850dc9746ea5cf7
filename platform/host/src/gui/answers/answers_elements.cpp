// The document elements a step names: what a user can drag from the managers by that name
// (objects and their tags, materials, graph nodes, video posts of the render settings).
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_graphview.h"
#include "c4d_nodematerial.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "documents/document_names_internal.h"
#include "elements/element_internal.h"
#include "maxon/graphmodel_helper.h"
#include "answers_steps_internal.h"

namespace {

// The elements of the active document a user can drag from the managers, by name: objects
// (depth first) and their tags, then materials.
void CollectNamed(BaseObject* first, const std::string& name, std::vector<BaseList2D*>& out) {
  hostapp::ForEachInTree(first, [&](BaseObject* object) {
    if (object->GetName().GetUtf8() == name) out.push_back(object);
    for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
      if (tag->GetName().GetUtf8() == name) out.push_back(tag);
  });
}

// The nodes of the graph-view networks that objects and materials own, as the attribute
// manager shows a node picked in its network's editor.
void CollectNamedNodes(BaseList2D* owner, const std::string& name, std::vector<BaseList2D*>& out) {
  for (const auto& [node, shown] : hostapp::GraphNodeNames(hostapp::GraphRootOf(owner)))
    if (node->GetName().GetUtf8() == name) out.push_back(const_cast<GvNode*>(node));
}

void CollectNamedObjectNodes(BaseObject* first, const std::string& name, std::vector<BaseList2D*>& out) {
  hostapp::ForEachInTree(first, [&](BaseObject* object) { CollectNamedNodes(object, name, out); });
}

// The nodes the node editor shows selected in the material's node graphs, by their names:
// the attribute manager shows them through the elements that stand for them.
void CollectSelectedGraphNodes(BaseMaterial* material, const std::string& name, std::vector<BaseList2D*>& out) {
  for (const maxon::GraphModelRef& graph : ElementFactory::NodeGraphsOf(*material)) {
    std::vector<maxon::GraphNode> selected;
    const maxon::Result<void> listed = maxon::GraphModelHelper::GetSelectedNodes(
        graph, maxon::NODE_KIND::NODE, [&selected](const maxon::GraphNode& node) {
          selected.push_back(node);
          return true;
        });
    if (!listed) continue;
    for (const maxon::GraphNode& node : selected) {
      const maxon::Result<maxon::Data> shown = node.GetValue(maxon::graph_attributes::EFFECTIVE_NAME);
      const auto* text = shown ? shown.GetValue().GetTypedPtr<maxon::String>() : nullptr;
      if (!text || text->GetUtf8() != name) continue;
      const maxon::Result<BaseList2D*> element = GetBaseListForNode(material, maxon::GetGraphNodeSpace(graph), node.GetPath());
      if (element && element.GetValue()) out.push_back(element.GetValue());
    }
  }
}

}  // namespace

std::vector<BaseList2D*> host_gui::NamedElements(const std::string& name) {
  std::vector<BaseList2D*> elements;
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return elements;
  CollectNamed(doc->GetFirstObject(), name, elements);
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    if (material->GetName().GetUtf8() == name) elements.push_back(material);
  CollectNamedObjectNodes(doc->GetFirstObject(), name, elements);
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    CollectNamedNodes(material, name, elements);
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    CollectSelectedGraphNodes(material, name, elements);
  // Last, the render settings window: the video posts of the active render settings.
  if (RenderData* settings = doc->GetActiveRenderData())
    for (BaseVideoPost* post = settings->GetFirstVideoPost(); post; post = post->GetNext())
      if (post->GetName().GetUtf8() == name) elements.push_back(post);
  return elements;
}

std::string host_gui::NoElementNamed(const std::string& name) {
  return "the document has no object, tag, material, graph node or video post named \"" + name + "\"";
}
