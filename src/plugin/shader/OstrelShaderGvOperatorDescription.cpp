// Description and messages of shader graph nodes: the entry's parameters with a "Help"
// group, the help button, the change notification to the owning material and the private
// requests every shader node answers.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "plugin/registry/C4DOxShaders.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/datatypes/OstrelImgPreviewData.h"
#include "plugin/util/documents/NodeChangedRequest.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/shader/OstrelShaderGvOperatorData.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/HostElementIds.h"

namespace {

constexpr Int32 kHelpButtonSize = 32;
constexpr Int32 kHelpButtonFlag = 32;
// The first menu id of request 1039's input items.
constexpr Int32 kInputMenuFirstId = 100;
// The "Image" group of the image entry's description resource, which holds its file.
constexpr Int32 kImageFileGroup = 2001;

struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};

// Adds "Help" with its icon button; false when the description refuses either.
bool AddHelpGroup(Description* description) {
  BaseContainer group = GetCustomDataTypeDefault(DTYPE_GROUP);
  group.SetString(DESC_NAME, String("Help"));
  if (!description->SetParameter(DescID(DescLevel(GV_SHADER_HELP_GROUP, DTYPE_GROUP, 0)), group,
                                 DescID(DescLevel(kDescriptionRootId))))
    return false;
  BaseContainer button = GetCustomDataTypeDefault(CUSTOMDATATYPE_BITMAPBUTTON);
  button.SetBool(DESC_BITMAPBUTTON_BUTTON, true);
  button.SetInt32(DESC_BITMAPBUTTON_ICONID1, GV_SHADER_HELP_ICON);
  button.SetInt32(DESC_BITMAPBUTTON_FORCE_SIZE, kHelpButtonSize);
  button.SetBool(kHelpButtonFlag, true);
  return description->SetParameter(DescID(DescLevel(GV_SHADER_HELP_BUTTON, CUSTOMDATATYPE_BITMAPBUTTON, 0)), button,
                                   DescID(DescLevel(GV_SHADER_HELP_GROUP, DTYPE_GROUP, 0)));
}

// A node that keeps an image preview (the image node) shows its file's thumbnail beside the
// file, in the GUI of the preview's data type.
bool AddImagePreview(const GvNode& node, Description* description) {
  if (!GetContainerCustomData(*node.GetOpContainerInstance(), OSTREL_SHADER_GV_IMAGE_PREVIEW, kOstrelImgPreviewDataType))
    return true;
  BaseContainer preview = GetCustomDataTypeDefault(kOstrelImgPreviewDataType);
  preview.SetString(DESC_NAME, String("Preview"));
  return description->SetParameter(DescID(DescLevel(OSTREL_SHADER_GV_IMAGE_PREVIEW, kOstrelImgPreviewDataType, 0)),
                                   preview, DescID(DescLevel(kImageFileGroup, DTYPE_GROUP, 0)));
}

// The description resource registered under an entry's description id, as loaded into a new
// description: every node of the entry builds its description from it, so each thread loads
// it once (browsing a description writes its browse handles, so one is not shared between
// threads). The plug-in's resources stay as installed for the session.
Description* EntryTemplate(Int32 descriptionId) {
  thread_local std::map<Int32, std::unique_ptr<Description, DescriptionDeleter>> templates;
  auto& known = templates[descriptionId];
  if (!known) {
    known.reset(Description::Alloc());
    if (known) known->LoadDescription(descriptionId);
  }
  return known.get();
}

// What an entry's parameters add to a node's description, built once for each thread while
// what the build reads stays the same: the util, the template, the entry's record (a record
// is never freed, so a new one has a new address; a built one may still gain parameters) and
// the set of connected ports whose parameters are hidden. The build writes only into the
// description it is given, so its parameters set into a node's description give what the
// build gives there.
const Description* BuiltEntryDescription(GVShaderTranslatorUtil& util, GvNode* node, Description* templateDescription,
                                         const std::string& entry) {
  struct Built {
    const GVShaderTranslatorUtil* util = nullptr;
    const Description* templateDescription = nullptr;
    const TranslatorUtilEntry* record = nullptr;
    size_t parameters = 0;
    std::set<Int32> connected;
    std::unique_ptr<Description, DescriptionDeleter> description;
  };
  thread_local std::map<std::string, Built> built;
  C4DOxParamSet* params = util.GetEntryParameters(entry.c_str(), true);
  const TranslatorUtilEntry* record = util.GetEntryRecord(entry.c_str(), false);
  const size_t parameters = params ? params->GetParams().size() : 0;
  Built& known = built[entry];
  if (known.description && known.util == &util && known.templateDescription == templateDescription &&
      known.record == record && known.parameters == parameters && known.connected == util.GetConnectedPortIds())
    return known.description.get();
  known.description.reset(Description::Alloc());
  if (!known.description) return nullptr;
  known.util = &util;
  known.templateDescription = templateDescription;
  known.record = record;
  known.parameters = parameters;
  known.connected = util.GetConnectedPortIds();
  util.BuildEntryDescription(node, templateDescription, known.description.get(), entry.c_str());
  return known.description.get();
}

// Sets every parameter of from into the description, in from's order.
void SetParametersOf(const Description& from, Description* description) {
  auto& browsed = const_cast<Description&>(from);
  void* handle = browsed.BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  while (browsed.GetNext(handle, &settings, id, group))
    if (settings) description->SetParameter(id, *settings, group);
  browsed.BrowseFree(handle);
}

}  // namespace

Bool OstrelShaderGvOperatorData::GetDDescription(const GeListNode* element, Description* description,
                                                 DESCFLAGS_DESC& flags) const {
  // The host hands the node as const; its ports and defaults may still be due.
  auto* self = const_cast<OstrelShaderGvOperatorData*>(this);
  auto* node = static_cast<GvNode*>(const_cast<GeListNode*>(element));
  if (!node || !description) return false;
  C4DOxShaderInfo* info = self->GetNodeEntryInfo(node);
  if (!info) {
    description->LoadDescription(node->GetOperatorID());
    flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
    return GvOperatorData::GetDDescription(element, description, flags);
  }
  std::unique_ptr<Description, DescriptionDeleter> empty;
  const Int32 descriptionId = info->GetDescriptionId();
  Description* scratch = descriptionId != 0 && descriptionId != -1 ? EntryTemplate(descriptionId) : nullptr;
  if (!scratch) {
    empty.reset(Description::Alloc());
    scratch = empty.get();
  }
  GVShaderTranslatorUtil* util = GetTranslatorUtil();
  {
    // The connected-port record lives in the shared util: hold its ports lock (not the
    // entry lock, which the description build takes itself) until the build has read it.
    std::lock_guard lock(util->GetPortsMutex());
    util->CollectConnectedPorts(node);
    if (info->isCustom) {
      void* handle = scratch->BrowseInit();
      const BaseContainer* settings = nullptr;
      DescID id;
      DescID group;
      while (scratch->GetNext(handle, &settings, id, group)) {
        if (!settings || id.GetDepth() == 0) continue;
        BaseContainer shown = *settings;
        if (id[0].dtype != DTYPE_GROUP) shown.SetBool(DESC_HIDE, util->IsConnectedPortId(id[0].id));
        description->SetParameter(id, shown, group);
      }
      scratch->BrowseFree(handle);
    } else {
      if (const Description* entryDescription = BuiltEntryDescription(*util, node, scratch, info->name))
        SetParametersOf(*entryDescription, description);
      else
        util->BuildEntryDescription(node, scratch, description, info->name.c_str());
    }
  }
  if (!AddImagePreview(*node, description)) return false;
  if (!info->helpUrl.empty() && !AddHelpGroup(description)) return false;
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return GvOperatorData::GetDDescription(element, description, flags);
}

Bool OstrelShaderGvOperatorData::Message(GeListNode* element, Int32 type, void* data) {
  auto* node = static_cast<GvNode*>(element);
  if (!node) return GvOperatorData::Message(element, type, data);
  if (type == MSG_DESCRIPTION_COMMAND && data) {
    const DescID& id = static_cast<DescriptionCommand*>(data)->_descId;
    if (id.GetDepth() > 0 && id[0].id == GV_SHADER_HELP_BUTTON) {
      const C4DOxShaderInfo* info = GetNodeEntryInfo(node);
      if (info && !info->helpUrl.empty()) {
        if (IsWebAddress(info->helpUrl))
          GeOpenHTML(String(info->helpUrl.c_str()));
        else
          LogWarning("Help address of '%s' is not an http or https address: %s", info->name.c_str(), info->helpUrl.c_str());
      }
    }
  } else if (type == MSG_DESCRIPTION_POSTSETPARAMETER) {
    node->SetDirty(DIRTYFLAGS_DESCRIPTION);
    SendNodeChanged(node);
  } else if (type == MSG_OSTREL_REQUEST && data) {
    auto* request = static_cast<BaseContainer*>(data);
    switch (request->GetInt32(OSTREL_REQUEST_CODE)) {
      // Links: a foreign node that does not answer leaves none, and an element freed before
      // the sender reads the answer reads as none rather than as a dangling pointer.
      case OSTREL_REQUEST_RESOLVE_NODE: request->SetLink(OSTREL_REQUEST_ANSWER1, GetPortSource(node)); break;
      case OSTREL_REQUEST_NODE_OBJECT: request->SetLink(OSTREL_REQUEST_ANSWER1, GetReferencedElement(node)); break;
      case OSTREL_REQUEST_CREATE_IMAGE_NODE:
        request->SetLink(OSTREL_REQUEST_ANSWER1,
                         OstrelShaderNetwork::CreateGvImageShader(node, request->GetInt32(OSTREL_REQUEST_ARG1),
                                                                  request->GetFilename(OSTREL_REQUEST_ARG2)));
        break;
      case OSTREL_REQUEST_INPUT_MENU: {
        // 2002 is the data type of the output to be connected (what the node-graph editor
        // sends), not an input port id: the menu lists the inputs that can take it.
        BaseContainer menu;
        if (request->GetBool(OSTREL_REQUEST_ARG1)) {
          menu.SetString(2, String("<select ") + node->GetName() + String(" input>"));
          menu.SetString(0, String());
        }
        Int32 counter = kInputMenuFirstId;
        FillNodeInputPortsMenu(node, menu, counter, nullptr, request->GetInt32(OSTREL_REQUEST_ARG2));
        request->SetContainer(OSTREL_REQUEST_ANSWER1, menu);
        break;
      }
      case OSTREL_REQUEST_SHADER_TYPE:
        request->SetInt32(OSTREL_REQUEST_ANSWER1, GetShaderTypeId(node));
        request->SetString(OSTREL_REQUEST_ANSWER2, GetShaderName(node));
        break;
      case OSTREL_REQUEST_SETUP_NODE:
        SetShaderType(node, request->GetInt32(OSTREL_REQUEST_ARG1), request->GetBool(OSTREL_REQUEST_ARG2));
        node->SetParameter(DescID(GV_NODE_COLOR), GeData(GetNodeColor(node)), DESCFLAGS_SET_NONE);
        break;
      default: break;
    }
  }
  return GvOperatorData::Message(element, type, data);
}
