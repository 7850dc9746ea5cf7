#include "plugin/shader/node/ShaderDescriptions.h"

#include <vector>

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/node/NodeGraphTypes.h"
#include "plugin/shader/node/NodeGraphUtils.h"
#include "plugin/shader/node/NodeSpaceIds.h"
#include "plugin/shader/node/NodeTemplates.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/shader/node/ParameterDescriptions.h"
#include "plugin/translators/shaders/GVShaderTranslatorUtil.h"
#include "plugin/util/Logging.h"

namespace dk = DescriptionKeys;

namespace {

constexpr Int32 kTypeRgba = 6;
constexpr Int32 kTypeString = 10;
const maxon::Id INPUTS_GROUP("net.maxon.node.base.group.inputs");

bool WritesAnAov(const std::string& entryName) {
  for (const char* name : {"aov_write_float", "aov_write_vector", "aov_write_rgb", "aov_write_int", "aov_write_rgba"})
    if (entryName == name) return true;
  return false;
}

bool IsSkipped(const ExcludedHostParamIds& skip, Int32 shaderId, Int32 hostId) {
  for (const Int32 key : {0, shaderId})
    if (const auto it = skip.find(key); it != skip.end() && it->second.count(hostId)) return true;
  return false;
}

// The AOV-writing shaders remember the AOV they last wrote: constant, hidden, empty.
maxon::Result<void> AddLastAovName(OstrelNodeBuilder& builder) {
  if (auto done = builder.AddPort(kPortKindInput, maxon::Id("last_aov_name"), maxon::String("Last AOV name"),
                                  DataTypeIdForParamType(kTypeString), false);
      !done)
    return done;
  if (auto done = builder.SetGuiId(GuiIdForParamType(kTypeString)); !done) return done;
  if (auto done = builder.SetGui(INPUTS_GROUP); !done) return done;
  if (auto done = builder.SetDataBool(true); !done) return done;
  if (auto done = builder.SetInternalHidden(dk::DATA, true); !done) return done;
  if (auto done = builder.SetData(maxon::Data()); !done) return done;
  return builder.Finalize();
}

}  // namespace

maxon::Result<void> DescribeShaderFromResource(OstrelNodeBuilder& builder, NodeEntryInfo* entry,
                                               const ExcludedHostParamIds& skip, const std::string& rootGroupId,
                                               const std::string& idPrefix) {
  if (!entry) return maxon::OK;
  const TranslatorUtil& util = *SharedGVShaderTranslatorUtil();
  const C4DOxParamSet* params = SharedGVShaderTranslatorUtil()->GetEntryParameters(entry->name.c_str());
  if (!params) return maxon::OK;
  const auto* shader = dynamic_cast<const C4DOxShaderInfo*>(entry);
  if (shader && shader->enablePresets)
    if (auto added = builder.AddPresetsGroup(entry->name); !added)
      LogError("Failed to create Presets UI group of shader '%s'", entry->name.c_str());

  const maxon::Id group = rootGroupId.empty() ? INPUTS_GROUP : ToHostId(rootGroupId);
  for (const C4DOxParam* param : params->GetParams()) {
    if (!util.IsParameterExported(param) || IsSkipped(skip, entry->id, param->hostId)) continue;
    if (auto done = DescribeRendererParameter(builder, entry->id, param, util, nullptr, maxon::String(), group,
                                              maxon::Id(), idPrefix);
        !done)
      return done;
  }
  if (WritesAnAov(entry->name)) return AddLastAovName(builder);
  return maxon::OK;
}

maxon::Result<void> DescribeReferenceNode(OstrelNodeBuilder& builder,
                                          const std::shared_ptr<const OstrelNodeSystemClass>& nodeSystem) {
  const maxon::Id nodeId("com.quandrel.ostrel.shader.reference");
  builder.StartNode(nodeId);
  builder.previewPortPending = true;
  if (auto done = builder.SetExportedString(maxon::String("reference")); !done) return done;
  if (auto done = builder.SetMenuCategory(maxon::Id("net.maxon.nodecategory.utility")); !done) return done;
  const maxon::Id mainGroup("main_group");
  if (auto done = builder.AddGroup(mainGroup, maxon::String("Main"), maxon::Id(), maxon::CString(), maxon::CString(), 1,
                                   true, true, true);
      !done)
    return done;
  // A link to a material.
  if (auto done = builder.AddPort(kPortKindInput, maxon::Id("ref"), maxon::String("Material"),
                                  maxon::GetDataType<maxon::ElementLink>().GetId(), true);
      !done)
    return done;
  if (auto done = builder.SetGuiId(NodeSpaceIds::HOST_UI_BASELINK); !done) return done;
  if (auto done = builder.SetAcceptedTypes(dk::GUI, {maxon::Id("Mbase")}); !done) return done;
  if (auto done = builder.SetGui(mainGroup); !done) return done;
  if (auto done = builder.SetDataBool(true); !done) return done;
  if (auto done = builder.SetData(maxon::Data()); !done) return done;
  if (auto done = builder.Finalize(); !done) return done;
  for (const char* output : {"shader", "displacement"})
    if (auto done = AddOutputPort(builder, maxon::Id(output), maxon::String(output), DataTypeIdForParamType(kTypeRgba), true);
        !done)
      return done;
  if (auto done = builder.StoreNodeDescriptions(); !done) return done;
  return RegisterLazyNode(nodeId, nodeSystem);
}
