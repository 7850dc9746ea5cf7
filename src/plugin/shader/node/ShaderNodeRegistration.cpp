// The shader nodes of the space: one per renderer shader entry, sorted into menu categories
// that are kept as category assets of the user's preferences, one per host shader of the
// host-shader table (but the bitmap), and the "reference" node; all
// described into the database "com.quandrel.ostrel.nodes".
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "c4d_substance.h"
#include "maxon/assets.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/datadescriptiondefinition.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/registry/ParamComponents.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/node/DescriptionHelpers.h"
#include "plugin/shader/node/HostShaderDescriptions.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/NodeTemplates.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/node/ShaderDescriptions.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

namespace ids = NodeSpaceRegistrationIds;
// Deprecated entries that get no node: "composite" and "thin_film".
constexpr Int32 kRetiredEntries[] = {EntryIds::kComposite, EntryIds::kThinFilm};

// One menu category to store. The id and parent are text forms of maxon::Id, and a parent's record
// stands before those of its children.
struct ShaderCategoryRecord {
  std::string id;
  std::string parent;  // empty at the top level
  std::string name;
};

// The label is a borrowed pointer, turned into a maxon::String when the port is added.
struct ComponentPort {
  maxon::Id id;
  const char* label;
};

// The hidden float ports beside "output" by the shader's output type.
std::vector<ComponentPort> OutputComponents(Int32 outputType) {
  // GetTypeComponents fills four slots whatever the type. Slots not above COMPONENT_WHOLE stand
  // for no single component and are dropped, so a type without components gives an empty list.
  Int32 components[4];
  GetTypeComponents(outputType, components);
  std::vector<ComponentPort> ports;
  for (const Int32 component : components)
    if (component > COMPONENT_WHOLE) ports.push_back({GetOutputPortId(component), GetComponentLabel(component)});
  return ports;
}

// Turns the menu paths into a flat list with parents ahead of children, an order
// StoreCategoryAssets depends on. A path "utility/color" gives a record for "utility" with no
// parent, then one for "utility/color" whose parent is the first id and whose name comes from
// "color" alone.
std::vector<ShaderCategoryRecord> CollectCategories(const std::vector<C4DOxShaderInfo*>& shaders) {
  std::vector<ShaderCategoryRecord> records = {{ids::CATEGORY_MATERIAL.ToString().GetUtf8(), "", "Material"},
                                               {ids::CATEGORY_TEXTURE.ToString().GetUtf8(), "", "Texture"}};
  // Seeded with the two fixed categories, so a menu path that maps to one of their ids does not
  // list it again.
  std::set<std::string> listed = {records[0].id, records[1].id};
  for (const C4DOxShaderInfo* shader : shaders) {
    if (shader->menuPath.empty()) continue;
    std::vector<std::string> pieces;
    SplitByChar(shader->menuPath.c_str(), '/', pieces);
    std::string path, parent;
    for (const std::string& piece : pieces) {
      path = path.empty() ? piece : path + "/" + piece;
      const std::string id = CategoryIdForMenuPath(path);
      // Shaders share path prefixes; the set lets the first one create the record and later ones
      // pass over it.
      if (listed.insert(id).second) {
        std::string name = piece;
        CapitalizeWords(name);
        records.push_back({id, parent, name});
      }
      // Moves on even when the piece was already listed, as the next level still needs its
      // parent's id.
      parent = id;
    }
  }
  return records;
}

// Stores the categories the user's repository lacks, named in the host's current language; one
// found there (in any version) is left as it is.
maxon::Result<void> StoreCategoryAssets(const std::vector<ShaderCategoryRecord>& records) {
  // Works on the user's preferences repository, so a category stored in one session is found in
  // the next. A changed name or parent therefore does not reach users who already have the asset.
  const maxon::AssetRepositoryRef repository = maxon::GetUserPrefsRepository();
  const maxon::String language = maxon::GetCurrentLanguage().identifier.ToString();
  for (const ShaderCategoryRecord& record : records) {
    const maxon::Id id(maxon::String(record.id));
    maxon::Result<maxon::AssetDescription> found =
        repository.FindLatestAsset(maxon::ASSETTYPE_CATEGORY, id, maxon::String(), maxon::ASSET_FIND_MODE_LATEST);
    // A failed search and an empty answer differ: the error ends the whole run, while an empty
    // description means the category has yet to be created.
    if (!found) return found.GetError();
    if (!found.GetValue().IsEmpty()) continue;
    maxon::Result<maxon::CategoryAsset> category = maxon::CategoryAssetInterface::Create();
    if (!category) return category.GetError();
    maxon::Result<maxon::AssetDescription> stored = repository.StoreAsset(id, category.GetValue());
    if (!stored) return stored.GetError();
    // The parent was handled earlier in the list, so it is already in the repository when the
    // child is attached to it. Top-level records skip this step.
    if (!record.parent.empty())
      if (auto set = maxon::CategoryAssetInterface::SetAssetCategory(stored.GetValue(), maxon::Id(maxon::String(record.parent)));
          !set)
        return set;
    if (auto set = stored.GetValue().StoreMetaString(maxon::ASSETMETA_NAME, maxon::String(record.name), language); !set)
      return set;
  }
  return maxon::OK;
}

// The output ports of a shader node: "output" and its components, then the entry's named
// outputs with theirs.
maxon::Result<void> DescribeOutputs(OstrelNodeBuilder& builder, const C4DOxShaderInfo& shader) {
  if (auto done = AddOutputPort(builder, NodeSpaceIds::OUTPUT, maxon::String("Output"),
                                DataTypeIdForParamType(shader.outputType), true);
      !done)
    return done;
  const maxon::Id floatType = DataTypeIdForParamType(OX_TYPE_FLOAT);
  for (const ComponentPort& port : OutputComponents(shader.outputType))
    if (auto done = AddOutputPort(builder, port.id, maxon::String(port.label), floatType, false); !done)
      return done;
  // The first output comes from the entry's output type; these additional ones come from a
  // separate parameter set, and an entry without that set is complete already.
  const C4DOxParamSet* outputs = SharedGVShaderTranslatorUtil()->GetEntryOutputs(shader.name.c_str());
  if (!outputs) return maxon::OK;
  for (const C4DOxParam* param : outputs->GetParams()) {
    const std::string name = param->name.c_str();
    // The label falls back to the name, while the port id is built from the name in either case,
    // so relabelling an output does not change its id.
    const std::string label = param->label.empty() ? name : param->label;
    if (auto done = AddOutputPort(builder, ToHostId(name), maxon::String(label), DataTypeIdForParamType(param->GetType()),
                                  param->portVisibleOnNewNode);
        !done)
      return done;
    Int32 components[4];
    GetParamComponents(param, components);
    for (const Int32 component : components) {
      if (component <= COMPONENT_WHOLE) continue;
      // The id joins name and suffix with a dot, the label does the same with the component's
      // label: output "a" with suffix "x" becomes port "a.x". The ports are floats and start
      // hidden.
      if (auto done = AddOutputPort(builder, ToHostId(name + "." + GetComponentSuffix(component)),
                                    maxon::String(label + "." + GetComponentLabel(component)), floatType, false);
          !done)
        return done;
    }
  }
  return maxon::OK;
}

// The menu category of a host shader's node.
maxon::Id HostShaderCategory(Int32 hostShaderId) {
  // Host shaders have no menu path of their own here, so the category is picked by id; one without
  // a case goes to the host's unknown category.
  switch (hostShaderId) {
    case Xvertexmap: return NodeSpaceIds::HOST_CATEGORY_UTILITY;
    case Xsubstance:
    case Xnoise: return NodeSpaceRegistrationIds::CATEGORY_TEXTURE;
    default: return NodeSpaceIds::HOST_CATEGORY_UNKNOWN;
  }
}

// A host shader's node gives a colour and its three components.
maxon::Result<void> DescribeHostShaderOutputs(OstrelNodeBuilder& builder) {
  if (auto done = AddOutputPort(builder, NodeSpaceIds::OUTPUT, maxon::String("Output"), DataTypeIdForParamType(OX_TYPE_RGB), true);
      !done)
    return done;
  const maxon::Id floatType = DataTypeIdForParamType(OX_TYPE_FLOAT);
  for (const ComponentPort& port : OutputComponents(OX_TYPE_RGB))
    if (auto done = AddOutputPort(builder, port.id, maxon::String(port.label), floatType, false); !done)
      return done;
  return maxon::OK;
}

// Decides which registry entries the first loop of DescribeShaderNodes turns into nodes. A
// deprecated entry keeps its node, so that graphs using it still have one, unless it is among the
// retired ids.
bool GetsANode(const C4DOxShaderInfo& shader) {
  // The renderer's "reference" entry is the reference node, described on its own; the host
  // shaders' entries are described from the host's descriptions.
  if (!shader.visibleInEditor || shader.name == EntryNames::kReference) return false;
  // An entry found by name in the host-shader table would otherwise be described twice under the
  // same node id, here and in the loop over that table.
  if (OstrelShaderNetwork::FindC4DShaderEntryByName(String(shader.name.c_str()))) return false;
  if (!shader.deprecated) return true;
  for (const Int32 retired : kRetiredEntries)
    if (shader.id == retired) return false;
  return true;
}

// Fills one database with the descriptions of all the nodes and publishes it at the end. Each node
// goes through the same steps: start, name and category, inputs, outputs, store, register. An
// error returned from here can leave nodes registered already, which the caller undoes by
// releasing the registrations.
maxon::Result<void> DescribeShaderNodes(const std::shared_ptr<const OstrelNodeSystemClass>& nodeSystemClass,
                                        const std::vector<C4DOxShaderInfo*>& shaders) {
  // The builder works on a plain pointer to the database, so the database is declared first and
  // outlives it. Registering it later shares ownership with the host.
  auto database = std::make_shared<OstrelDescriptionDatabase>(ids::NODES_DATABASE);
  OstrelNodeBuilder builder(database.get());
  const ExcludedHostParamIds& excluded = ShaderNodeExcludedIds();

  for (C4DOxShaderInfo* shader : shaders) {
    if (!GetsANode(*shader)) continue;
    const maxon::Id nodeId = ShaderNodeId(shader->name);
    builder.StartNode(nodeId);
    builder.previewPortPending = true;
    std::string name = shader->GetDisplayName();
    // The suffix goes into the displayed name only; the node id above is made from the entry name
    // and is the same for a deprecated shader.
    if (shader->deprecated) name += " (deprecated)";
    if (auto done = builder.SetExportedString(maxon::String(name)); !done) return done;
    // A shader without a menu path goes to the host's unknown category. A path that maps to an
    // empty id leaves the node without a category.
    const std::string category =
        shader->menuPath.empty() ? std::string(NodeSpaceIds::HOST_CATEGORY_UNKNOWN.GetCString()) : CategoryIdForMenuPath(shader->menuPath);
    if (!category.empty())
      if (auto done = builder.SetMenuCategory(ToHostId(category)); !done) return done;
    // Failing inputs cost just this one shader: the error is logged and the loop goes on. Failures
    // in the other steps end the whole registration.
    if (auto described = DescribeShaderFromResource(builder, shader, excluded, std::string(), std::string());
        !described) {
      LogErrorResult(described.GetError(), "Failed to create '%s' shader in Ostrel Renderer Node Space",
                     shader->name.c_str());
      // The node is neither stored nor registered; starting an empty id moves the builder off it
      // before the next shader.
      builder.StartNode(maxon::Id());
      continue;
    }
    if (auto done = DescribeOutputs(builder, *shader); !done) return done;
    if (auto done = builder.StoreNodeDescriptions(); !done) return done;
    if (auto done = RegisterLazyNode(nodeId, nodeSystemClass); !done) return done;
  }
  // The second source of nodes, the host-shader table. Unlike in the loop above, failing inputs
  // here end the registration.
  for (const C4DShaderEntry& row : OstrelShaderNetwork::GetC4DShaderTable()) {
    if (row.hostShaderId == Xbitmap) continue;  // the image node reads bitmaps
    const maxon::Id nodeId = ShaderNodeId(row.name.GetUtf8());
    builder.StartNode(nodeId);
    builder.previewPortPending = true;
    if (auto done = builder.SetExportedString(maxon::String(row.label.GetUtf8())); !done) return done;
    if (auto done = builder.SetMenuCategory(HostShaderCategory(row.hostShaderId)); !done) return done;
    if (auto done = DescribeHostShaderNode(builder, row.hostShaderId, excluded); !done) return done;
    if (auto done = DescribeHostShaderOutputs(builder); !done) return done;
    if (auto done = builder.StoreNodeDescriptions(); !done) return done;
    if (auto done = RegisterLazyNode(nodeId, nodeSystemClass); !done) return done;
  }
  if (auto done = DescribeReferenceNode(builder, nodeSystemClass); !done) return done;
  // Comes after the last StoreNodeDescriptions, so the host gets the database once it is complete.
  if (auto done = maxon::DataDescriptionDefinitionDatabaseInterface::RegisterDatabase(ids::NODES_DATABASE, database);
      !done)
    return done;
  // Added only once the database is registered, so releasing the node space's registrations also
  // takes the database out again.
  OstrelNodeSpace::GetInstance()->AddRegistration(maxon::RegistrationHandle([] {
    (void)maxon::DataDescriptionDefinitionDatabaseInterface::UnregisterDatabase(ids::NODES_DATABASE);
  }));
  return maxon::OK;
}

}  // namespace

maxon::Result<void> OstrelNodeSpace::RegisterShaderNodes(const std::shared_ptr<const OstrelNodeSystemClass>& nodeSystemClass) {
  // The registry is read and the nodes are described inside a renderer session. The guard below
  // ends it on leaving the function, after the final logging and release.
  BeginRendererSession(0, true, true, nullptr);
  struct SessionEnd {
    ~SessionEnd() { EndRendererSession(); }
  } sessionEnd;

  std::vector<C4DOxShaderInfo*> shaders;
  C4DOxShaders::GetInstance(true)->ForEach(
      [&](NodeEntryInfo* info) {
        // The plug-in's own shaders (value, object, xparticles, displacement) are registry
        // entries too: node materials made from legacy networks need their nodes.
        if (auto* shader = dynamic_cast<C4DOxShaderInfo*>(info)) shaders.push_back(shader);
      });
  // Missing categories affect only the menu, so a failure is logged and the nodes are described
  // all the same.
  if (auto stored = StoreCategoryAssets(CollectCategories(shaders)); !stored)
    LogErrorResult(stored.GetError(), "Failed registering Ostrel shader menu categories");

  OstrelNodeSpace* nodeSpace = OstrelNodeSpace::GetInstance();
  // Taken before the first node is added, so that a failure releases what this call registered and
  // keeps registrations made earlier. With 5 present and 40 added before an error, the release
  // goes back to 5.
  const maxon::Int registeredBefore = nodeSpace->GetRegistrationCount();
  maxon::Result<void> described = DescribeShaderNodes(nodeSystemClass, shaders);
  if (!described) {
    LogErrorResult(described.GetError(), "Ostrel node registration failed");
    nodeSpace->ReleaseRegistrations(registeredBefore);  // no node without its description
  }
  return described;
}
