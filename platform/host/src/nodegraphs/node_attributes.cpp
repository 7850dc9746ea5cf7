// The attribute view of a graph node (node_attributes_internal.h). The node's descriptions
// ("data", "gui" and the strings) come from the description databases by the node's asset id;
// an input port whose UI description names a registered UI conversion as its GUI type gets the
// classic parameter that conversion adds, its value converted both ways by the conversion.
#include "node_attributes_internal.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "c4d_description.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_nodematerial.h"
#include "elements/element_internal.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/uiconversions.h"

namespace {

using maxon::DataDictionary;
using maxon::GraphNode;
using maxon::Id;

// The key under which an entry of the string section holds the port's display name.
const Id kTranslatedString("net.maxon.description.string.base.translatedstring");

// The ports' main ids: one level each, numbered in the node's input order from here.
constexpr Int32 kFirstPortParameter = 1000;

// The description entry of each port of one section, by the port's identifier.
std::map<std::string, DataDictionary> EntriesByPort(const Id& section, const Id& asset) {
  // A description that cannot be loaded gives an empty map, and an entry without an identifier is
  // skipped. When an identifier occurs twice, emplace keeps the first entry.
  std::map<std::string, DataDictionary> entries;
  const maxon::Result<maxon::LanguageRef> language = maxon::FindLanguage(Id("en-US"));
  const maxon::Result<maxon::DataDescriptionDefinition> loaded = maxon::DataDescriptionDefinitionDatabaseInterface::LoadDescription(
      section, language ? language.GetValue() : maxon::LanguageRef(), asset);
  if (!loaded) return entries;
  for (maxon::Int index = 0; index < loaded.GetValue().GetEntryCount(); ++index) {
    const DataDictionary& entry = loaded.GetValue().GetEntry(index);
    const maxon::Data* identifier = entry.Find(maxon::DESCRIPTION_BASE_IDENTIFIER);
    if (const auto* id = identifier ? identifier->GetTypedPtr<Id>() : nullptr)
      entries.emplace(id->ToString().GetUtf8(), entry);
  }
  return entries;
}

// What the view keeps of a port it shows.
struct ShownPort {
  // The conversion is created from uiId whenever a value is read or written, and type tells it the
  // core type. The port is kept by id and looked up again for each access, not held as a node.
  Id uiId;
  maxon::DataType type;
  Id port;
};

class NodeAttributes final : public NodeData {
 public:
  // Only a weak reference and a path are kept, so the attributes do not keep the graph alive.
  NodeAttributes(std::weak_ptr<maxon::GraphModelImpl> graph, maxon::NodePath path)
      : graph_(std::move(graph)), path_(std::move(path)) {}

  // Succeeds even when the node can no longer be found; the description then gains no parameters.
  Bool GetDDescription(const GeListNode*, Description* description, DESCFLAGS_DESC& flags) const override {
    if (!description) return false;
    Describe(*description);
    flags = flags | DESCFLAGS_DESC_LOADED;
    return true;
  }

  // The result is always true; whether a value was delivered shows in the DESCFLAGS_GET_PARAM_GET
  // flag, which is set only after a successful conversion.
  Bool GetDParameter(const GeListNode*, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override {
    const ShownPort* shown = Shown(id);
    const GraphNode port = shown ? Port(shown->port) : GraphNode();
    if (!port.IsValid()) return true;
    const maxon::Result<maxon::Data> value = port.GetValue(maxon::graph_attributes::EFFECTIVE_VALUE);
    const maxon::Result<std::unique_ptr<maxon::UiConversionInterface>> conversion = maxon::UiConversions::Create(shown->uiId);
    if (!value || !conversion) return true;
    if (conversion.GetValue()->ConvertToC4D(data, shown->type, value.GetValue())) flags = flags | DESCFLAGS_GET_PARAM_GET;
    return true;
  }

  // A value the conversion cannot take, or a graph that refuses it, is not stored: false.
  Bool SetDParameter(GeListNode*, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override {
    const ShownPort* shown = Shown(id);
    // An id that belongs to no shown port is no failure: it returns true with the set flag left
    // off.
    if (!shown) return true;
    const GraphNode port = Port(shown->port);
    const maxon::Result<std::unique_ptr<maxon::UiConversionInterface>> conversion = maxon::UiConversions::Create(shown->uiId);
    if (!port.IsValid() || !conversion) return false;
    // The value is converted before a transaction is opened, so an unsuitable value never touches
    // the graph.
    const maxon::Result<maxon::Data> value = conversion.GetValue()->ConvertToCore(shown->type, data);
    if (!value) return false;
    maxon::Result<maxon::GraphTransaction> begun = port.GetGraph().BeginTransaction();
    if (!begun) return false;
    maxon::GraphTransaction transaction = std::move(begun).GetValue();
    // Writing goes to the port's default value, while GetDParameter reads the effective value. A
    // refusal here returns before the commit.
    if (!port.SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, value.GetValue())) return false;
    if (!transaction.Commit()) return false;
    // The flag is set only after the commit, so it stands for a change the graph has accepted.
    flags = flags | DESCFLAGS_SET_PARAM_SET;
    return true;
  }

  std::optional<DescID> ParameterOf(const Id& port) const {
    // The table is filled by Describe alone, so a query that comes before any description was
    // requested has to run it once on a scratch description.
    if (shown_.empty()) {
      Description scratch;
      Describe(scratch);
    }
    // When a port has several parameters, the first in DescIDLess order is returned.
    for (const auto& [id, shown] : shown_)
      if (shown.port == port) return id;
    return std::nullopt;
  }

  BaseList2D* Owner() const {
    const std::shared_ptr<maxon::GraphModelImpl> graph = graph_.lock();
    return graph ? maxon::GetGraphOwner(maxon::GraphModelRef(graph)) : nullptr;
  }

 private:
  // Every access resolves the path anew. A graph that is gone gives an empty GraphNode, which
  // callers detect with IsValid.
  GraphNode Node() const {
    const std::shared_ptr<maxon::GraphModelImpl> graph = graph_.lock();
    return graph ? maxon::GraphModelRef(graph).GetNode(path_) : GraphNode();
  }

  GraphNode Port(const Id& port) const {
    const GraphNode node = Node();
    if (!node.IsValid()) return GraphNode();
    const maxon::Result<GraphNode> found = node.GetPortList(maxon::PORT_DIR::INPUT).FindChild(port, maxon::NODE_KIND::INPORT);
    return found ? found.GetValue() : GraphNode();
  }

  // The port shown under the id (its levels compared by id, as description ids are).
  const ShownPort* Shown(const DescID& id) const {
    // The search is a lambda because it may run twice, before and after the table is rebuilt. The
    // pointer it returns points into shown_ and is valid only until the next Describe clears the
    // table.
    const auto find = [&]() -> const ShownPort* {
      for (const auto& [shownId, shown] : shown_)
        if (shownId == id) return &shown;
      return nullptr;
    };
    if (const ShownPort* shown = find()) return shown;
    // A miss may only mean that the table is empty or out of date, so it is rebuilt once before
    // the id counts as unknown.
    Description scratch;
    Describe(scratch);
    return find();
  }

  // The classic parameters of the ports that a UI conversion shows, in the node's input order.
  void Describe(Description& description) const {
    // Cleared before the first early return, so a node that has vanished does not leave its old
    // parameters behind.
    shown_.clear();
    const GraphNode node = Node();
    if (!node.IsValid()) return;
    const maxon::Result<maxon::Data> asset = node.GetValue(maxon::graph_attributes::ASSET_ID);
    const auto* assetId = asset ? asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>() : nullptr;
    if (!assetId) return;
    // The three sections are joined by the port's identifier. Only the GUI entry is required for a
    // port to be shown; missing data or strings are replaced further down.
    const std::map<std::string, DataDictionary> data = EntriesByPort(maxon::DATADESCRIPTION_CATEGORY_DATA, assetId->id);
    const std::map<std::string, DataDictionary> gui = EntriesByPort(maxon::DATADESCRIPTION_CATEGORY_GUI, assetId->id);
    const std::map<std::string, DataDictionary> strings = EntriesByPort(maxon::DATADESCRIPTION_CATEGORY_STRING, assetId->id);
    std::vector<GraphNode> ports;
    if (!node.GetPortList(maxon::PORT_DIR::INPUT).GetChildren(ports, maxon::NODE_KIND::INPORT)) return;
    // One context serves all ports of the node, so its parameters can include those of earlier
    // ports when the loop reaches a later one.
    maxon::UiConversionContext context;
    for (size_t index = 0; index < ports.size(); ++index) {
      const std::string portId = ports[index].GetId().ToString().GetUtf8();
      const auto ui = gui.find(portId);
      const maxon::Data* guiType = ui == gui.end() ? nullptr : ui->second.Find(maxon::DESCRIPTION_UI_BASE_GUITYPEID);
      const auto* uiId = guiType ? guiType->GetTypedPtr<Id>() : nullptr;
      if (!uiId) continue;
      maxon::Result<std::unique_ptr<maxon::UiConversionInterface>> conversion = maxon::UiConversions::Create(*uiId);
      const maxon::Result<maxon::Data> fixed = ports[index].GetValue(maxon::graph_attributes::FIXED_TYPE);
      const auto* typeId = fixed ? fixed.GetValue().GetTypedPtr<Id>() : nullptr;
      // A port is passed over when its GUI type has no conversion or when it has no fixed type to
      // convert from.
      if (!conversion || !typeId) continue;
      const maxon::Result<maxon::DataType> type = maxon::FindDataType(*typeId);
      if (!type) continue;
      // The number follows the position among all inputs, shown or not: the third input, index 2,
      // gets 1002 even if the first two are passed over.
      const DescID mainId(DescLevel(kFirstPortParameter + static_cast<Int32>(index)));
      const auto named = strings.find(portId);
      const maxon::Data* text = named == strings.end() ? nullptr : named->second.Find(kTranslatedString);
      const auto* translated = text ? text->GetTypedPtr<maxon::String>() : nullptr;
      // Without a translated string the port's identifier serves as the name.
      const ::String name(translated ? translated->GetUtf8().c_str() : portId.c_str());
      const auto dataEntry = data.find(portId);
      // The callback holds name by reference, which lasts for this pass of the loop; the
      // conversion is to use it during the call below only.
      const maxon::UiConversionSettingsCallback settings = [&name](BaseContainer& container) -> maxon::Result<void> {
        container.SetString(DESC_NAME, name);
        return maxon::OK;
      };
      const maxon::Result<void> described = conversion.GetValue()->CreateC4DDescription(
          type.GetValue(), description, dataEntry == data.end() ? DataDictionary() : dataEntry->second, ui->second,
          mainId, DescID(), settings, context, {});
      if (!described) continue;
      // Keeps the parameters below this port's own main id. For main id 1002 an id with levels
      // 1002 and 1 is recorded, while 1002 alone and anything under 1001 are not.
      for (const auto& [id, record] : context.parameters)
        if (id.GetDepth() > 1 && id[0].id == mainId[0].id) shown_[id] = ShownPort{*uiId, type.GetValue(), ports[index].GetId()};
    }
  }

  std::weak_ptr<maxon::GraphModelImpl> graph_;
  maxon::NodePath path_;
  // Mutable because the const read methods refill it through Describe.
  mutable std::map<DescID, ShownPort, maxon::DescIDLess> shown_;
};

// The cast also gives null when the element carries no node data or data of another class, so
// callers need just one null check.
NodeAttributes* AttributesOf(BaseList2D& element) {
  return element.GetType() == NODE_ELEMENT_TYPE ? dynamic_cast<NodeAttributes*>(element.GetNodeData()) : nullptr;
}

}  // namespace

namespace host_nodegraphs {

void AttachNodeAttributes(BaseList2D& element, const std::shared_ptr<maxon::GraphModelImpl>& graph,
                          const maxon::NodePath& path) {
  // Node data that is already attached stays, so a second call for the same element changes
  // nothing, even with another graph or path.
  if (element.GetNodeData()) return;
  ElementFactory::AttachNodeData(&element, NewObjClear<NodeAttributes>(graph, path));
}

std::optional<DescID> NodePortParameter(BaseList2D& element, const maxon::Id& port) {
  const NodeAttributes* attributes = AttributesOf(element);
  return attributes ? attributes->ParameterOf(port) : std::nullopt;
}

BaseList2D* NodeElementOwner(BaseList2D& element) {
  const NodeAttributes* attributes = AttributesOf(element);
  return attributes ? attributes->Owner() : nullptr;
}

}  // namespace host_nodegraphs
