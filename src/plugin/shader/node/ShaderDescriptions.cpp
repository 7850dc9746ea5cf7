/*
 * Builds node descriptions by replaying a shader entry's host resource description into an
 * OstrelNodeBuilder. DescribeShaderFromResource browses the resource in order, filters out skipped
 * groups and hands each remaining element to the builder or to a parameter helper; it falls back
 * to the parameter registry when the resource yields nothing. The image shader then calls it a
 * second time to embed the colour correction's parameters. It works on a node the caller has
 * already started and leaves storing to the caller, whereas DescribeReferenceNode starts, stores
 * and registers its node itself. The builder carries the state between steps, so the order of
 * calls on it matters.
 */
#include "plugin/shader/node/ShaderDescriptions.h"

#include <set>
#include <vector>

#include "c4d_basematerial.h"
#include "c4d_description.h"
#include "c4d_graphview.h"

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/node/DescriptionHelpers.h"
#include "plugin/shader/node/HostShaderDescriptions.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/NodeTemplates.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/shader/node/ParameterDescriptions.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/shader/node/ReturnOnError.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/shader/EntryParamKeys.h"
#include "plugin/shader/node/NodeSpaceStrings.h"

namespace dk = DescriptionKeys;

namespace {
// Shaders treated apart (|djb2| of the entry name) and the resource elements they name.
constexpr Int32 kImageMainGroup = 2001;
constexpr Int32 kImageColorCorrectGroup = 2107;
constexpr Int32 kImageButtonRow = 2108;
constexpr Int32 kImageButtonSeparator = 2109;
// The host's group of a node's inputs.
const maxon::Id INPUTS_GROUP("net.maxon.node.base.group.inputs");

// Matches the entry name exactly against the five AOV writers; a new writer has to be listed here
// to get its hidden name port.
bool WritesAnAov(const std::string& entryName) {
  for (const char* name : {EntryNames::kAovWriteFloat, EntryNames::kAovWriteVector, EntryNames::kAovWriteRgb, EntryNames::kAovWriteInt, EntryNames::kAovWriteRgba})
    if (entryName == name) return true;
  return false;
}

// The AOV-writing shaders remember the AOV they last wrote: constant, hidden, empty.
maxon::Result<void> AddLastAovName(OstrelNodeBuilder& builder) {
  // The setters below name no port: they act on the one AddPort has just opened, so they belong
  // between AddPort and Finalize.
  if (auto done = builder.AddPort(kPortKindInput, NodeSpaceIds::LAST_AOV_NAME, maxon::String("Last AOV name"),
                                  DataTypeIdForParamType(OX_TYPE_STRING), false);
      !done)
    return done;
  if (auto done = builder.SetGuiId(GuiIdForParamType(OX_TYPE_STRING)); !done) return done;
  if (auto done = builder.SetGui(INPUTS_GROUP); !done) return done;
  if (auto done = builder.SetDataBool(true); !done) return done;
  if (auto done = builder.SetInternalHidden(maxon::DATADESCRIPTION_CATEGORY_DATA, true); !done) return done;
  if (auto done = builder.SetData(maxon::Data()); !done) return done;
  return builder.Finalize();
}

// A shader-network material holding one graph node of the shader, made on first use: the
// node's settings are the current values of the host parameters of a resource description.
class TemporaryShaderNode {
public:
  // Only stores the id. The material is allocated by the first call of Values(), so a shader whose
  // resource has no host parameters never pays for one.
  explicit TemporaryShaderNode(Int32 shaderId) : shaderId(shaderId) {}
  ~TemporaryShaderNode() {
    // The node lives in the material's node master, so freeing the material is the only cleanup,
    // and the container from Values() must not be used after this object is gone.
    if (material) BaseMaterial::Free(material);
  }
  // A copy would free the same material twice.
  TemporaryShaderNode(const TemporaryShaderNode&) = delete;
  TemporaryShaderNode& operator=(const TemporaryShaderNode&) = delete;

  const BaseContainer* Values() {
    if (!made) {
      // Set before the attempt, so a failed allocation is not repeated for each later parameter;
      // Values() then keeps returning null.
      made = true;
      material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
      if (GvNodeMaster* master = material ? OstrelShaderNetwork::GetNodeMaster(material) : nullptr)
        node = OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId, shaderId, 250, 200, nullptr);
    }
    return node ? node->GetOpContainerInstance() : nullptr;
  }

private:
  Int32 shaderId;
  bool made = false;
  BaseMaterial* material = nullptr;
  GvNode* node = nullptr;
};

// The image node's file buttons: a row without title bar in the main group, then a separator.
maxon::Result<void> AddImageFileButtons(OstrelNodeBuilder& builder, const std::string& idPrefix) {
  // The ids are formed exactly as the browse loop forms group ids, from element id and prefix,
  // which is what places the row inside the main group already added.
  const maxon::Id mainGroup = ToHostId(GroupPortId(kImageMainGroup, idPrefix));
  const maxon::Id row = ToHostId(GroupPortId(kImageButtonRow, idPrefix));
  RETURN_ON_ERROR(builder.AddGroup(row, maxon::String(), mainGroup, maxon::CString(), maxon::CString(), 3, true, true, true));
  for (const auto& [id, name] : {std::pair{"reload", "Reload"}, std::pair{"edit", "Edit..."}, std::pair{"locate", "Locate..."}})
    RETURN_ON_ERROR(builder.AddCommand(maxon::Id(id), maxon::String(name), row, maxon::CString(), maxon::CString()));
  return builder.AddSeparator(ToHostId(GroupPortId(kImageButtonSeparator, idPrefix)), mainGroup);
}

// The image node carries a colour correction of its own: the parameters of "color_correct"
// under the image's group 2107, shown once "color_correct_added" is set.
maxon::Result<void> AddImageColorCorrection(OstrelNodeBuilder& builder, const ExcludedHostParamIds& skipTable) {
  // If the registry has no such entry, the nested call adds nothing and succeeds, and just the
  // flag port below is described.
  NodeEntryInfo* colorCorrect = C4DOxShaders::GetInstance(true)->FindByName(EntryNames::kColorCorrect, false);
  const std::string group = GroupPortId(kImageColorCorrectGroup, "");
  // The group id becomes the root of the nested description, so top-level elements of the colour
  // correction land in the image's group 2107, while the prefix keeps their port ids apart from
  // the image's own.
  RETURN_ON_ERROR(DescribeShaderFromResource(builder, colorCorrect, skipTable, group,
                                             NodeSpaceStrings::COLOR_CORRECT_PREFIX));
  RETURN_ON_ERROR(DescribeParameterByType(builder, NodeSpaceIds::COLOR_CORRECT_ADDED, maxon::String(), OX_TYPE_BOOLEAN,
                                          ToHostId(group), maxon::Id(), false, maxon::CString(), maxon::CString("false"),
                                          maxon::Data(false), false, false));
  return builder.Finalize();
}

}  // namespace

maxon::Result<void> DescribeShaderFromResource(OstrelNodeBuilder& builder, NodeEntryInfo* entry,
                                               const ExcludedHostParamIds& skipTable, const std::string& rootGroupId,
                                               const std::string& idPrefix) {
  if (!entry) return maxon::OK;
  const TranslatorUtil& util = *SharedGVShaderTranslatorUtil();
  // An entry without a parameter set ends here with success, before the presets group or any port
  // has been added.
  const C4DOxParamSet* params = SharedGVShaderTranslatorUtil()->GetEntryParameters(entry->name.c_str());
  if (!params) return maxon::OK;
  const auto* shader = dynamic_cast<const C4DOxShaderInfo*>(entry);
  // Only C4DOxShaderInfo entries carry the presets flag; for another kind of entry the cast gives
  // null and the group is left out. The group is added ahead of the elements of the resource.
  if (shader && shader->enablePresets)
    if (auto added = builder.AddPresetsGroup(entry->name); !added)
      LogError("Failed to create Presets UI group of shader '%s'", entry->name.c_str());

  const Int32 shaderId = entry->id;
  std::set<Int32> skip;
  // Key 0 holds the ids left out of every shader, the shader's own key those left out of it alone.
  // The two are merged into a local set because the loop below adds to it.
  for (const Int32 key : {0, shaderId})
    if (const auto it = skipTable.find(key); it != skipTable.end()) skip.insert(it->second.begin(), it->second.end());

  const maxon::Id rootGroup = rootGroupId.empty() ? maxon::Id() : ToHostId(rootGroupId);
  bool seen = false;
  const Int32 descriptionId = entry->GetDescriptionId();
  // The deleter returns the description to the host's own Free; the pointer is declared outside
  // the block so that it outlives the browse handle.
  std::unique_ptr<Description, void (*)(Description*)> description(Description::Alloc(),
                                                                  [](Description* d) { Description::Free(d); });
  // An entry without a description id (-1) or with a resource that fails to load leaves "seen"
  // false and so takes the fallback after this block.
  if (description && descriptionId != -1 && description->LoadDescription(descriptionId)) {
    TemporaryShaderNode temporary(shaderId);
    void* browse = description->BrowseInit();
    // Ends the browse on each way out of the block, including the early returns of
    // RETURN_ON_ERROR. It holds the handle by reference because GetNext is given that same
    // variable, and it is destroyed before the description is freed.
    struct BrowseEnd {
      Description* description;
      void*& handle;
      ~BrowseEnd() { description->BrowseFree(handle); }
    } browseEnd{description.get(), browse};
    const BaseContainer* settings = nullptr;
    DescID descId, parent;
    while (description->GetNext(browse, &settings, descId, parent)) {
      if (!settings || descId.GetDepth() == 0) continue;
      // Set before the skip tests: a resource whose elements are all skipped still counts as
      // described and does not bring its parameters back through the fallback.
      seen = true;
      const Int32 elementId = descId[0].id;
      Int32 dataType = descId[0].dtype;
      const Int32 parentId = parent.GetDepth() > 0 ? parent[0].id : kDescriptionRootId;
      if (dataType == DTYPE_GROUP && skip.count(elementId)) continue;
      // Skipping spreads downwards by adding skipped subgroups to the set. With 2107 in the set, a
      // group 2110 inside it is added too, so a parameter under 2110 is dropped as well. This
      // relies on a group being browsed before its children.
      if (skip.count(parentId)) {
        if (dataType == DTYPE_GROUP) skip.insert(elementId);
        continue;
      }
      // The value node's input_color is a colour with alpha.
      if (elementId == ParamIds::kValueInputColor) {
        // Both the local type and the DescID are replaced, since the branches below test the one
        // and DescribeHostParameter receives the other.
        dataType = entry_param::kTypeColorA;
        descId = DescID(DescLevel(elementId, dataType, descId[0].creator));
      }
      const maxon::String name(settings->GetString(DESC_NAME).GetUtf8());
      maxon::Id parentGroupId = parentId == kDescriptionRootId ? maxon::Id() : ToHostId(GroupPortId(parentId, idPrefix));
      // Elements at the root of the resource move into the caller's group if there is one;
      // otherwise the empty id keeps them at top level.
      if (parentGroupId.IsEmpty() && !rootGroupId.empty()) parentGroupId = rootGroup;
      const Int32 folder = settings->GetInt32(DESC_PARENT_COLLAPSE, kNoFolder);
      // A collapse value of -1 makes the element its own folder, and another value is the host id
      // of the parameter it folds under. For element 3001, -1 gives the port id of 3001 and 3000
      // gives that of 3000. kNoFolder gives an empty id.
      const maxon::Id folderId =
          folder == kNoFolder ? maxon::Id()
                              : ToHostId(ParamPortIdByHostId(*params, folder == -1 ? elementId : folder, idPrefix));
      const maxon::Id ownId = ToHostId(GroupPortId(elementId, idPrefix));

      if (dataType == DTYPE_GROUP) {
        maxon::String groupName = name;
        bool titleBar = true;
        // These two displacement groups get fixed titles in place of the resource's and are shown
        // without a title bar.
        if (shaderId == EntryIds::kDisplacement && (elementId == 2002 || elementId == 2003)) {
          groupName = maxon::String(elementId == 2002 ? "Normal displacement" : "Vector displacement");
          titleBar = false;
        }
        RETURN_ON_ERROR(builder.AddGroup(ownId, groupName, parentGroupId, maxon::CString(),
                                         maxon::CString(PortConditionsModeAndColorCorrect(shaderId, elementId)),
                                         settings->GetInt32(DESC_COLUMNS, 1), settings->GetBool(DESC_DEFAULT), true,
                                         titleBar));
        // Added as soon as the main group exists, so the buttons come before the group's own
        // parameters, which are browsed later.
        if (shaderId == EntryIds::kImage && elementId == kImageMainGroup) RETURN_ON_ERROR(AddImageFileButtons(builder, idPrefix));
      } else if (dataType == DTYPE_SEPARATOR) {
        RETURN_ON_ERROR(builder.AddSeparator(ownId, parentGroupId));
      } else if (dataType == kOstrelParamResourceType) {
        RETURN_ON_ERROR(DescribeRendererParameter(builder, shaderId, params->GetParam(elementId), util, settings, name,
                                                  parentGroupId, folderId, idPrefix));
      } else {
        // Values() is evaluated only in this branch, and the node it makes is shared by the
        // remaining host parameters of the shader. It may be null when the node could not be made.
        RETURN_ON_ERROR(DescribeHostParameter(builder, shaderId, ParamPortIdByHostId(*params, elementId, idPrefix),
                                              descId, *settings, temporary.Values(), parentGroupId, folderId, 0));
      }
    }
  }

  // Without a resource description every exported parameter is an input of its own.
  if (!seen) {
    // With a root group from the caller the parameters go there, so a nested description stays
    // inside its group. No settings exist here, hence the null container and the empty name.
    const maxon::Id group = rootGroupId.empty() ? INPUTS_GROUP : rootGroup;
    for (const C4DOxParam* param : params->GetParams()) {
      if (!util.IsParameterExported(param)) continue;
      RETURN_ON_ERROR(DescribeRendererParameter(builder, shaderId, param, util, nullptr, maxon::String(), group,
                                                maxon::Id(), idPrefix));
    }
  }
  if (WritesAnAov(entry->name)) return AddLastAovName(builder);
  if (shaderId == EntryIds::kImage) return AddImageColorCorrection(builder, skipTable);
  return maxon::OK;
}

maxon::Result<void> DescribeReferenceNode(OstrelNodeBuilder& builder,
                                          const std::shared_ptr<const OstrelNodeSystemClass>& nodeSystem) {
  const maxon::Id& nodeId = NodeSpaceIds::SHADER_REFERENCE;
  // The node is opened first and stored last; the group, input and outputs in between belong to
  // it.
  builder.StartNode(nodeId);
  builder.previewPortPending = true;
  if (auto done = builder.SetExportedString(maxon::String(EntryNames::kReference)); !done) return done;
  if (auto done = builder.SetMenuCategory(NodeSpaceIds::HOST_CATEGORY_UTILITY); !done) return done;
  const maxon::Id mainGroup("main_group");
  if (auto done = builder.AddGroup(mainGroup, maxon::String("Main"), maxon::Id(), maxon::CString(), maxon::CString(), 1,
                                   true, true, true);
      !done)
    return done;
  // A link to a material.
  if (auto done = builder.AddPort(kPortKindInput, NodeSpaceIds::REF, maxon::String("Material"),
                                  maxon::GetDataType<maxon::ElementLink>().GetId(), true);
      !done)
    return done;
  if (auto done = builder.SetGuiId(NodeSpaceIds::HOST_UI_BASELINK); !done) return done;
  if (auto done = builder.SetAcceptedTypes(maxon::DATADESCRIPTION_CATEGORY_GUI, {NodeSpaceIds::HOST_MBASE}); !done) return done;
  if (auto done = builder.SetGui(mainGroup); !done) return done;
  if (auto done = builder.SetDataBool(true); !done) return done;
  if (auto done = builder.SetData(maxon::Data()); !done) return done;
  if (auto done = builder.Finalize(); !done) return done;
  // The two outputs take their own ids as labels and are both RGBA ports.
  for (const maxon::Id* output : {&NodeSpaceIds::SHADER, &NodeSpaceIds::DISPLACEMENT})
    if (auto done = AddOutputPort(builder, *output, maxon::String(output->GetCString()), DataTypeIdForParamType(OX_TYPE_RGBA), true);
        !done)
      return done;
  if (auto done = builder.StoreNodeDescriptions(); !done) return done;
  // Registered only after its description has been stored, so an earlier failure leaves no node
  // under this id.
  return RegisterLazyNode(nodeId, nodeSystem);
}
