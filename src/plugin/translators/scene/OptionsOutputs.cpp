// The options translator's output list: "outputs", "light_path_expressions", the pixel
// filter nodes they name, the display driver node and the per-AOV driver clone requests.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "ox/ox.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/objects/OstrelAov.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/display/C4DDisplayDriver.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/scene/StereoCameraTranslator.h"
#include "plugin/translators/scene/OptionsTranslator.h"
#include "plugin/translators/scene/OxDriverTranslator.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererAovs.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/StereoEyeNames.h"

namespace {

// Values of an AOV's filter choice: the render settings' filter, the filter of its driver, or one
// of its own. An AOV without a stored choice follows its driver.
enum : Int32 { kFilterModeDefault = 0, kFilterModeDriver = 1, kFilterModeOwn = 2 };

// A missing node gives an empty name, which later code takes as "not set": lines without a driver
// name are left out or dropped.
std::string NodeName(OtNode* node) { return node ? OxNodeGetName(node).str() : std::string(); }

// A node of the entry under the name: reused when it is of that entry, made again when not.
OtNode* GetOrCreateNamedNode(OtUniverse* universe, const char* entry, const std::string& name) {
  if (!universe) return nullptr;
  // The name is the key that lets a later export pass find the node of an earlier one and not add
  // a second.
  if (OtNode* existing = OxNodeLookUpByName(universe, name.c_str())) {
    if (OxNodeIs(existing, entry)) return existing;
    // The old node has to go first, so that its name is free for the node of the right entry.
    OxNodeDestroy(existing);
  }
  return OxNode(universe, entry, name.c_str(), nullptr);
}

// Cuts the name to 127 bytes.
std::string HostName(BaseList2D* element) { return StringToStdString(element->GetName()).substr(0, 127); }

bool EndsWithText(const std::string& text, const std::string& suffix) {
  // The length is compared first, since the unsigned subtraction would wrap around for a text
  // shorter than the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The variance copy of an AOV's filter: the source's weights and width.
OtNode* GetOrCreateVarianceFilter(OtUniverse* universe, const std::string& name, OtNode* source) {
  OtNode* node = GetOrCreateNamedNode(universe, EntryNames::kVarianceFilter, name);
  // Without a source there are no weights to copy, and the node is returned as it is.
  if (!node || !source) return node;
  std::string weights = OxNodeEntryGetName(OxNodeGetNodeEntry(source)).str();
  // The suffix is looked for in a lower-case copy, so its case does not matter while the weights
  // keep theirs.
  std::string lower = weights;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The suffix has 7 characters: gaussian_filter, 15 long, is cut to 8 and gives gaussian.
  if (EndsWithText(lower, "_filter")) weights.resize(weights.size() - 7);
  OxNodeSetBool(node, "scalar_mode", false);
  OxNodeSetStr(node, "filter_weights", weights.c_str());
  OxNodeSetFlt(node, ParamNames::kWidth, OxNodeGetFlt(source, ParamNames::kWidth));
  return node;
}

// The denoiser's albedo, normal and depth AOVs, unless lines of them with the beauty's
// filter exist.
void AddDenoiserOutputs(OtNode* driver, OtNode* driverFilter, std::vector<OutputEntry>& entries) {
  // Takes the filter of the beauty line that has no layer name, so the feature images are filtered
  // like the image they help to clean. The driver's filter serves when there is no such line.
  std::string filter = NodeName(driverFilter);
  for (const OutputEntry& e : entries)
    if (e.aovName == AovNames::kBeauty && e.layerName.empty()) filter = e.filter;
  const struct {
    const char* aov;
    Int32 type;
  } denoiserAovs[] = {{AovNames::kDenoiseAlbedo, OX_TYPE_RGB}, {AovNames::kNormal, OX_TYPE_VECTOR},
                      {AovNames::kDepth, OX_TYPE_FLOAT}};
  for (const auto& aov : denoiserAovs) {
    const bool present = std::any_of(entries.begin(), entries.end(), [&](const OutputEntry& e) {
      return e.aovName == aov.aov && e.filter == filter;
    });
    if (present) continue;
    // The suffix goes into the layer name alone; the AOV keeps its name, which is what the
    // renderer computes.
    OutputEntry entry(aov.aov, aov.aov, std::string(aov.aov) + AovNames::kDenoiserFeatureSuffix);
    entry.type = aov.type;
    entry.driver = NodeName(driver);
    entry.filter = filter;
    entries.push_back(entry);
  }
}

// The display driver's colour transform. Material previews show the colour manager's
// alternate view. Other renders show its active display view (when the render settings
// apply one) as the colour-manager kind and the document's colour management say: a
// document managed by OpenColorIO with the host's kind leaves the view to the host; another
// kind transforms in the core; a document with the host's basic management gets an sRGB
// image layer, and with another kind the transform too.
void ChooseDisplayTransform(OtNode* display, RenderContext* context, const BaseContainer* renderSettings,
                            BaseDocument* doc, Int32 kind) {
  // Both are reset first because the display node may be one from an earlier pass. The early
  // returns below then leave the transform off and not as it last was.
  OxNodeSetBool(display, ParamNames::kOstrelColorTransform, false);
  OxNodeSetStr(display, ParamNames::kColorSpace, "");
  OstrelColorManager& manager = context->GetColorManager();
  const auto transform = [display](const std::string& view) {
    OxNodeSetBool(display, ParamNames::kOstrelColorTransform, true);
    OxNodeSetStr(display, ParamNames::kColorSpace, OtString(view.c_str()));
  };
  if (kind == RenderContext::kMaterialPreview || kind == RenderContext::kNodeMaterialPreview) {
    // Previews stop here with or without a view, so they never reach the image layer profile
    // below.
    const std::string view = manager.GetAlternateView();
    if (!view.empty()) transform(view);
    return;
  }
  const std::string view = GetActiveDisplayView(manager);
  if (view.empty()) return;
  // Without render settings the kind counts as 0.
  const bool hostKind = IsHostColorManagerKind(renderSettings ? renderSettings->GetInt32(kColorManagerKindId) : 0);
  const bool ocioDocument = GetDocumentColorMode(doc) == DOCUMENT_COLOR_MANAGEMENT_OCIO;
  if (!hostKind) transform(view);
  if (!ocioDocument) context->GetOwnDisplayData()->imageLayerProfile = ColorProfile::GetDefaultSRGB();
}

}  // namespace

OtNode* OptionsTranslator::GetOrCreateFilterNode(Int32 filterType, const std::string& name) {
  RenderContext* context = GetRenderContext();
  C4DOxFilters* filters = C4DOxFilters::GetInstance(true);
  // Null for a filter type that is not registered; the callers then fall back to another filter.
  if (!context || !filters || !filters->Find(filterType)) return nullptr;
  const std::string entry = StringToStdString(filters->GetEntryName(filterType));
  return GetOrCreateNamedNode(context->GetUniverse(), entry.c_str(), name);
}

// Gives null when the settings are missing or hold no filter data, so that the caller can choose
// the fallback. The parameters are exported again on a reused node too, which brings it up to date
// with the settings.
OtNode* OptionsTranslator::CreateFilterNodeFromSetting(const BaseContainer* settings, Int32 id, const std::string& name) {
  const auto* data = settings ? static_cast<const OstrelFilterData*>(
                                    GetContainerCustomData(*settings, id, kOstrelFilterDataType))
                              : nullptr;
  if (!data) return nullptr;
  OtNode* node = GetOrCreateFilterNode(data->type, name);
  if (node) ExportEntryParametersTo(SharedTranslatorUtil(), node, &data->params, 0);
  return node;
}

// Gives the driver's own filter only if it is told not to use the render settings' one and its own
// can be made; otherwise the default.
OtNode* OptionsTranslator::SelectDriverFilter(BaseObject* driver, OtNode* defaultFilter) {
  const BaseContainer* settings = driver ? driver->GetDataInstance() : nullptr;
  if (!settings || settings->GetBool(DRIVER_USE_RENDER_FILTER, true)) return defaultFilter;
  // The driver's path is part of the name, so drivers do not overwrite each other's filter, and a
  // later pass finds the same node.
  OtNode* own = CreateFilterNodeFromSetting(settings, DRIVER_FILTER,
                                            SanitizeNodeName(StringToStdString(ElementPath(driver)) + "|filter"));
  return own ? own : defaultFilter;
}

// With AOV settings the stored choice decides. Without them, as for a shown buffer that has no AOV
// object, the data type does.
OtNode* OptionsTranslator::SelectAovFilter(const BaseContainer* aov, const std::string& name, Int32 type,
                                           OtNode* defaultFilter, OtNode* driverFilter) {
  if (aov) {
    const Int32 mode = aov->GetInt32(AOV_FILTER_CHOICE, kFilterModeDriver);
    // The driver's filter may be missing, and the default then stands in for it.
    if (mode == kFilterModeDriver) return driverFilter ? driverFilter : defaultFilter;
    if (mode == kFilterModeOwn) {
      OtNode* own = CreateFilterNodeFromSetting(aov, AOV_FILTER, SanitizeNodeName(name) + "_filter");
      return own ? own : defaultFilter;
    }
    return defaultFilter;
  }
  // Colours can be averaged over a pixel. Other types go on to the closest filter, so that their
  // values are not blended between neighbouring surfaces.
  if (type == OX_TYPE_RGB || type == OX_TYPE_RGBA) return defaultFilter;
  RenderContext* context = GetRenderContext();
  OtUniverse* universe = context ? context->GetUniverse() : nullptr;
  // One closest filter under a fixed name serves every AOV that needs it.
  if (OtNode* existing = universe ? OxNodeLookUpByName(universe, "default_closest_filter") : nullptr) return existing;
  return universe ? OxNode(universe, EntryNames::kClosestFilter, "default_closest_filter", nullptr) : nullptr;
}

// Makes no node itself: it puts the request on the driver's translator and returns the name under
// which the output line refers to the clone. Both have to carry the same name, or the line would
// point to no driver.
std::string OptionsTranslator::RequestAovDriver(BaseObject* driver, const OutputEntry& entry, const std::string& aovName,
                                                const std::string& fileName) {
  // The path keeps clones of different drivers apart, the label those of different lines of one
  // driver.
  const std::string cloneName = SanitizeNodeName("/" + StringToStdString(ElementPath(driver)) + "_" + entry.label);
  RenderContext* context = GetRenderContext();
  AbstractTranslator* translator = context ? context->FindTranslator(driver) : nullptr;
  // The label takes "$AOV" in the file's name, or goes before its frame pattern: AOVs (and
  // their light groups' outputs) that name one file write files of their own.
  if (translator && translator->IsA("OxDriverTranslator"))
    static_cast<OxDriverTranslator*>(translator)->AddOutput({cloneName, aovName, entry.label, fileName});
  return cloneName;
}

// Turns the collected entries into the renderer's text lines in the order they were collected,
// then gathers the light path expressions that belong to them.
void OptionsTranslator::ExportOutputList(const BaseContainer* renderSettings) {
  OtNode* node = GetNode();
  if (!node) return;
  std::vector<OutputEntry> entries;
  CollectOutputs(renderSettings, entries);
  // A set, so that an expression shared by several lines, such as the copies for two stereo eyes,
  // is written once.
  std::set<std::string> expressions;
  OtArray* outputs = OxArrayAllocate(static_cast<uint32_t>(entries.size()), 1, OX_TYPE_STRING);
  for (uint32_t i = 0; i < entries.size(); ++i) {
    OxArraySetStr(outputs, i, entries[i].Line().c_str());
    // The text is the AOV's name, a blank and the expression. The name comes from expressionAov
    // when that is set, because the line itself may be a light group's: a first line for
    // diffuse_key still defines diffuse.
    if (!entries[i].lightPathExpression.empty())
      expressions.insert((entries[i].expressionAov.empty() ? entries[i].aovName : entries[i].expressionAov) + " " +
                         entries[i].lightPathExpression);
  }
  OxNodeSetArray(node, ParamNames::kOutputs, outputs);
  if (expressions.empty()) return;
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(expressions.size()), 1, OX_TYPE_STRING);
  uint32_t i = 0;
  for (const std::string& expression : expressions) OxArraySetStr(array, i++, expression.c_str());
  OxNodeSetArray(node, "light_path_expressions", array);
}

// One driver object as its AOVs' lines are routed: its node, path, filter and file switches.
struct OptionsTranslator::DriverRoute {
  BaseObject* driver = nullptr;
  OtNode* node = nullptr;
  // The filter for AOVs of this driver that follow their driver.
  OtNode* filter = nullptr;
  // Prefix for the names of the filter nodes made for this driver's AOVs.
  std::string path;
  bool isDisplay = false;
  // True sends the lines to the driver's own node; false sends them to clones, apart from a beauty
  // line without a file. The display driver keeps the true it starts with, and others take it from
  // their settings.
  bool allInOwnOutput = true;
  // Adds a variance copy of the AOV lines and the denoiser's feature AOVs.
  bool variance = false;
};

// Builds the list in a fixed order: the display's lines, then those of the drivers taking part,
// then the stereo step, which rewrites what is there by then. The default filter comes first
// because the other filter choices fall back to it.
void OptionsTranslator::CollectOutputs(const BaseContainer* renderSettings, std::vector<OutputEntry>& entries) {
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = Document();
  if (!context || !doc) return;
  OtUniverse* universe = context->GetUniverse();
  const Int32 kind = context->GetRenderKind();
  // Built once for the pass and handed to each driver, so that their AOVs see the same groups.
  LightGroupTable lightGroups(doc);

  // The default pixel filter of the render settings, else a Gaussian one.
  OtNode* defaultFilter = CreateFilterNodeFromSetting(renderSettings, RS_PIXEL_FILTER, "default_filter");
  // Used when the settings hold no filter or one of an unregistered type, so later code has a
  // default to fall back to.
  if (!defaultFilter) defaultFilter = GetOrCreateNamedNode(universe, EntryNames::kGaussianFilter, "default_filter");

  // Which drivers take part, and the display driver object.
  const bool noDisplay = kind == RenderContext::kSceneExport || kind == RenderContext::kBakeTexture;
  bool allDrivers = false;
  bool displayOnly = false;
  const BaseContainer* interactive = InteractiveSettings();
  // When there are interactive settings, they decide which drivers take part, whatever the render
  // kind; otherwise the kind does.
  if (interactive) {
    allDrivers = interactive->GetBool(1002, true);
    displayOnly = !interactive->GetBool(1001);
  } else {
    allDrivers = kind == RenderContext::kPictureViewer || kind == RenderContext::kCommandLine ||
                 kind == RenderContext::kTeamRender || noDisplay;
  }
  // Set before the calls below, which read it: the filter choice, the display lines, the list of
  // drivers and the test for the display's route. It is null for exports and baking, where no
  // driver is treated as the display.
  _displayDriverObject = noDisplay ? nullptr : CurrentDisplayDriverObject();

  OtNode* display = nullptr;
  OtNode* displayFilter = _displayDriverObject ? SelectDriverFilter(_displayDriverObject, defaultFilter) : defaultFilter;
  if (!noDisplay) display = AddDisplayOutputs(renderSettings, defaultFilter, displayFilter, entries);

  for (BaseObject* driver : RenderDrivers(allDrivers, displayOnly))
    AddDriverOutputs(driver, display, displayFilter, defaultFilter, lightGroups, entries);
  // Last, because it replaces the whole list with copies per eye; lines added later would belong
  // to no eye.
  if (IsStereo()) AddStereoOutputs(entries);
}

// Finds or makes the display node, sets it up and adds the lines it shows. The returned node also
// becomes the route of the display driver object's AOVs in AddDriverOutputs.
OtNode* OptionsTranslator::AddDisplayOutputs(const BaseContainer* renderSettings, OtNode* defaultFilter,
                                             OtNode* displayFilter, std::vector<OutputEntry>& entries) {
  RenderContext* context = GetRenderContext();
  OtUniverse* universe = context->GetUniverse();
  const Int32 kind = context->GetRenderKind();
  const BaseContainer* interactive = InteractiveSettings();
  // The display driver node hands the pixels to the host.
  AbstractTranslator* translator = _displayDriverObject ? context->FindTranslator(_displayDriverObject) : nullptr;
  // The node is sought in three steps: that of the display driver object, then one left under the
  // fixed name, then a new one.
  OtNode* display = translator ? translator->GetNode() : nullptr;
  if (!display) display = OxNodeLookUpByName(universe, "c4d_display");
  if (!display) display = OxNode(universe, kDisplayDriverEntryName, "c4d_display", nullptr);
  // The display object's translator may hold a node of another entry, which does not take these
  // parameters.
  if (display && OxNodeIs(display, kDisplayDriverEntryName)) {
    // The node gets a pointer to the context's display data and not a copy, so the data has to
    // outlive the node's use of it.
    OxNodeSetPtr(display, ParamNames::kRenderDataPtr, context->GetDisplayData());
    OxNodeSetUInt(display, ParamNames::kRenderMode, static_cast<uint32_t>(kind));
    if (interactive) OxNodeSetBool(display, ParamNames::kRenderToBuffer, interactive->GetBool(1023));
    // The two transforms must not both be on. The host's is switched off first, and on again for
    // the viewport alone, and then only if ChooseDisplayTransform left the renderer's off. That
    // test needs the call to come before it.
    OxNodeSetBool(display, ParamNames::kC4dColorTransform, false);
    ChooseDisplayTransform(display, context, renderSettings, Document(), kind);
    if (kind == RenderContext::kViewport && !OxNodeGetBool(display, ParamNames::kOstrelColorTransform))
      OxNodeSetBool(display, ParamNames::kC4dColorTransform, true);
  }
  const bool interactiveView = kind == RenderContext::kIpr || kind == RenderContext::kTestRender;
  // An interactive view asks for the buffers its window shows. If there is no window, the call
  // gives false and a single beauty line is added, as for the other kinds, which do not make the
  // call.
  if (!interactiveView || !AddInteractiveBufferOutputs(display, defaultFilter, displayFilter, entries)) {
    OutputEntry beauty(AovNames::kBeautyObject, AovNames::kBeauty);
    beauty.driver = NodeName(display);
    beauty.filter = NodeName(displayFilter);
    entries.push_back(beauty);
  }
  return display;
}

// Has to run before AddDriverOutputs is called for any driver: it clears the clone requests that
// those calls add, and clearing later would lose the current ones.
std::vector<BaseObject*> OptionsTranslator::RenderDrivers(bool allDrivers, bool displayOnly) {
  RenderContext* context = GetRenderContext();
  std::vector<BaseObject*> drivers;
  if (allDrivers) {
    // Each top-level object is handed on as a starting point for the search.
    for (BaseObject* op = Document()->GetFirstObject(); op; op = op->GetNext()) CollectDriverObjects(op, drivers, true);
  } else if (displayOnly && _displayDriverObject) {
    drivers.push_back(_displayDriverObject);
  }
  // Clones routed at an earlier pass go before this pass routes its own.
  for (BaseObject* driver : drivers)
    if (AbstractTranslator* translator = context->FindTranslator(driver))
      if (translator->IsA("OxDriverTranslator")) static_cast<OxDriverTranslator*>(translator)->ClearOutputs();
  return drivers;
}

// Works out the driver's route once, then adds the lines of its AOV children through it. A driver
// that is disabled or has no renderer node adds nothing.
void OptionsTranslator::AddDriverOutputs(BaseObject* driver, OtNode* display, OtNode* displayFilter,
                                         OtNode* defaultFilter, LightGroupTable& lightGroups,
                                         std::vector<OutputEntry>& entries) {
  RenderContext* context = GetRenderContext();
  const BaseContainer* settings = driver->GetDataInstance();
  DriverRoute route;
  route.driver = driver;
  route.isDisplay = driver == _displayDriverObject;
  route.node = display;
  // The display driver skips these tests, since its node was already settled by AddDisplayOutputs.
  if (!route.isDisplay) {
    route.allInOwnOutput = settings->GetBool(DRIVER_DENOISE);
    AbstractTranslator* translator = context->FindTranslator(driver);
    if (!settings->GetBool(DRIVER_ENABLED) || !translator || !translator->GetNode()) return;
    route.node = translator->GetNode();
  }
  // For the display's route this is the case where no display node could be found or made.
  if (!route.node) return;
  route.path = SanitizeNodeName("/" + StringToStdString(ElementPath(driver)));
  route.filter = route.isDisplay ? displayFilter : SelectDriverFilter(driver, defaultFilter);
  const Int32 driverType = settings->GetInt32(DRIVER_OBJECT_ENTRY);
  // Variance needs three things together: an EXR or TIFF driver, all lines in one output, and the
  // driver's denoise option.
  route.variance = (driverType == EntryIds::kDriverExr || driverType == EntryIds::kDriverTiff) &&
                   route.allInOwnOutput && settings->GetBool(DRIVER_DENOISE_OPTION);

  // Looks at direct children only, and skips AOVs that are switched off for rendering.
  for (BaseObject* child = driver->GetDown(); child; child = child->GetNext()) {
    if (child->GetType() != kOstrelAovObjectId || !IsObjectRenderable(child)) continue;
    AddAovOutputs(route, child, defaultFilter, lightGroups, entries);
  }
  // After the AOVs, so that feature lines the user already added are found and not doubled.
  if (route.variance) AddDenoiserOutputs(route.node, route.filter, entries);
}

namespace {

// The groups whose outputs an AOV adds: every group of the document, or those it names
// that the document has.
std::vector<std::string> AovLightGroups(const BaseContainer* aovSettings, LightGroupTable& lightGroups) {
  std::vector<std::string> groups;
  if (aovSettings->GetBool(AOV_LIGHT_GROUP_LAYERS)) {
    for (LightGroupName* group : lightGroups.GetGroups()) groups.push_back(group->name);
  } else {
    std::vector<std::string> named;
    // The names are separated by ";". For key;;fill the empty part is dropped, and a name that the
    // document lacks is dropped as well, so no line is made for a group that does not exist.
    SplitByChar(StringToStdString(aovSettings->GetString(AOV_LIGHT_GROUPS)).c_str(), ';', named);
    for (const std::string& group : named)
      if (!group.empty() && lightGroups.Contains(group)) groups.push_back(group);
  }
  return groups;
}

// A variance copy of each line that is not one already, through the variance filter.
template <typename VarianceFilter>
void AddVarianceCopies(std::vector<OutputEntry>& own, const VarianceFilter& varianceFilterNode) {
  // The count is taken before the loop because the copies go into the same vector; a growing limit
  // would visit the copies too.
  const size_t count = own.size();
  for (size_t i = 0; i < count; ++i) {
    if (!own[i].layerName.empty() && EndsWithText(own[i].layerName, AovNames::kVarianceSuffix)) continue;
    // A copy by value: push_back may move the vector's storage, which would leave a reference to
    // the element dangling.
    OutputEntry copy = own[i];
    // A line without a layer name takes its AOV's name, so that the copy does not end up under the
    // same layer as its source.
    copy.layerName = (own[i].layerName.empty() ? own[i].aovName : own[i].layerName) + AovNames::kVarianceSuffix;
    copy.filter = NodeName(varianceFilterNode());
    own.push_back(copy);
  }
}

}  // namespace

// Gathers the lines of one AOV object in a list of its own first, because the variance copies and
// the rule about the first line apply to this AOV alone. Driver, type, filter and expression are
// filled in afterwards, as the lines move to the shared list.
void OptionsTranslator::AddAovOutputs(const DriverRoute& route, BaseObject* aovObject, OtNode* defaultFilter,
                                      LightGroupTable& lightGroups, std::vector<OutputEntry>& entries) {
  const BaseContainer* aovSettings = aovObject->GetDataInstance();
  const std::string name = HostName(aovObject);
  const std::string aov = NormalizeAovName(name.c_str());
  const bool isBeauty = aov == AovNames::kBeauty;
  const Int32 type = aovSettings->GetInt32(AOV_DATA_TYPE, OX_TYPE_RGBA);
  OtNode* aovFilter = SelectAovFilter(aovSettings, route.path + "_" + name, type, defaultFilter, route.filter);
  std::string expression;
  C4DOxAovs* aovRegistry = C4DOxAovs::GetInstance(true);
  const auto* info = static_cast<C4DOxAovInfo*>(aovRegistry ? aovRegistry->Find(ParamIdHash(aov)) : nullptr);
  // The beauty and AOVs that the registry marks as persistent get no expression, even if their
  // settings hold one.
  if (!isBeauty && !(info && info->persistent)) expression = StringToStdString(aovSettings->GetString(AOV_EXPRESSION));
  const std::string layer = aovSettings->GetBool(AOV_USE_TEXT)
                                ? StringToStdString(aovSettings->GetString(AOV_TEXT)).substr(0, 127)
                                : std::string();
  OtNode* varianceFilter = nullptr;
  // Made on first use and then shared by the lines of this AOV, so an AOV without variance lines
  // leaves no unused filter node behind.
  const auto varianceFilterNode = [&] {
    if (!varianceFilter)
      varianceFilter = GetOrCreateVarianceFilter(GetRenderContext()->GetUniverse(),
                                                 route.path + "_" + aov + AovNames::kVarianceSuffix + "_filter", aovFilter);
    return varianceFilter;
  };

  // The AOV's own lines: its image layer, its light groups' outputs and their variance copies.
  std::vector<OutputEntry> own;
  if (aovSettings->GetBool(AOV_IMAGE_LAYER)) {
    // The display's beauty line is not repeated here, as AddDisplayOutputs deals with what the
    // display shows. Only its variance copy is added, and its layer suffix keeps AddVarianceCopies
    // from copying it again.
    if (isBeauty && route.isDisplay) {
      if (route.variance) {
        OutputEntry copy(name, aov, (layer.empty() ? aov : layer) + AovNames::kVarianceSuffix);
        copy.filter = NodeName(varianceFilterNode());
        own.push_back(copy);
      }
    } else {
      own.emplace_back(name, aov, layer);
    }
  }
  // For the AOV diffuse with layer d and the group key this gives the AOV diffuse_key in layer
  // d_key. Without a layer name the group's line has none either.
  for (const std::string& group : AovLightGroups(aovSettings, lightGroups))
    own.emplace_back(name + "_" + group, aov + "_" + group, layer.empty() ? std::string() : layer + "_" + group);
  if (route.variance) AddVarianceCopies(own, varianceFilterNode);

  // Each line into the driver, or into a clone of it that writes the line on its own.
  for (size_t i = 0; i < own.size(); ++i) {
    OutputEntry& e = own[i];
    std::string driverName = NodeName(route.node);
    // A line stays in the driver's own output if the route says so, or if it is the beauty without
    // a file of its own. The beauty's light group lines have other AOV names, so they do go to
    // clones.
    if (!(e.aovName == AovNames::kBeauty && !aovSettings->GetBool(AOV_USE_FILE)) && !route.allInOwnOutput) {
      const std::string file = aovSettings->GetBool(AOV_USE_FILE)
                                   ? StringToStdString(aovSettings->GetFilename(AOV_FILE).GetString())
                                   : std::string();
      const std::string clone = RequestAovDriver(route.driver, e, e.aovName, file);
      if (!clone.empty()) driverName = clone;
    }
    // A line must name a driver, so one without is left out.
    if (driverName.empty()) continue;
    e.type = type;
    e.driver = driverName;
    // Variance copies already carry their variance filter and must keep it.
    if (e.filter.empty()) e.filter = NodeName(aovFilter);
    // The expression defines the AOV itself, whose light groups' outputs may come first.
    if (i == 0) {
      // One line is enough to define the expression. expressionAov holds the AOV's plain name,
      // because this line may be that of a light group.
      e.lightPathExpression = expression;
      e.expressionAov = aov;
    }
    entries.push_back(e);
  }
}

// Gives one line per buffer shown in the window. False means that there is no image area, and the
// caller adds a beauty line; a window without matching buffers still gives true and adds nothing.
bool OptionsTranslator::AddInteractiveBufferOutputs(OtNode* display, OtNode* defaultFilter, OtNode* displayFilter,
                                                    std::vector<OutputEntry>& entries) {
  // The window rebuilds its buffer list, and closing it frees the area, under the display
  // lock: the area is looked up and its list copied out under the read lock, then the
  // filter nodes are made without holding it.
  struct ShownBuffer {
    Int32 id;
    std::string name;
    Int32 type;
  };
  // Holds copies of the name, id and type, so nothing points into the window's list once the lock
  // is released.
  std::vector<ShownBuffer> shown;
  {
    DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
    // Held to the end of this block only, which covers both the test for the area and the walk
    // through its buffers.
    const std::shared_lock read(shared->displayStateLock);
    if (!shared->imageArea) return false;
    for (const auto& buffer : shared->imageArea->GetBuffers())
      if (buffer && buffer->layerFlag == 0) shown.push_back({buffer->id, buffer->name, buffer->type});
  }
  C4DOxAovs* aovRegistry = C4DOxAovs::GetInstance(true);
  for (const ShownBuffer& buffer : shown) {
    BaseObject* aovObject = nullptr;
    // Searches the display driver's children for the AOV that the buffer shows, comparing the hash
    // of the normalized name with the buffer's id. The first match ends the search.
    for (BaseObject* child = _displayDriverObject ? _displayDriverObject->GetDown() : nullptr; child && !aovObject;
         child = child->GetNext())
      if (child->GetType() == kOstrelAovObjectId && ParamIdHash(NormalizeAovName(HostName(child).c_str())) == buffer.id)
        aovObject = child;
    // Stays null when no AOV object matches; SelectAovFilter then goes by the buffer's type.
    const BaseContainer* aovSettings = aovObject ? aovObject->GetDataInstance() : nullptr;
    OutputEntry entry(buffer.name, buffer.name);
    entry.type = buffer.type;
    entry.driver = NodeName(display);
    entry.filter = NodeName(SelectAovFilter(aovSettings, buffer.name, buffer.type, defaultFilter, displayFilter));
    if (aovSettings) {
      // The same rule as in AddAovOutputs: a persistent AOV takes no expression from its settings.
      const auto* info = static_cast<C4DOxAovInfo*>(aovRegistry ? aovRegistry->Find(buffer.id) : nullptr);
      if (!(info && info->persistent))
        entry.lightPathExpression = StringToStdString(aovSettings->GetString(AOV_EXPRESSION));
    }
    entries.push_back(entry);
  }
  return true;
}

// Replaces each line by one copy per eye that has a translator. With both eyes, 3 lines become 6,
// and the copies of one line stay next to each other.
void OptionsTranslator::AddStereoOutputs(std::vector<OutputEntry>& entries) {
  RenderContext* context = GetRenderContext();
  AbstractTranslator* camera = context->GetCameraTranslator();
  AbstractTranslator* eyes[2] = {nullptr, nullptr};
  if (camera)
    for (AbstractTranslator* linked : camera->GetLinkedTranslators())
      if (linked && linked->IsA("StereoCameraTranslator")) {
        const Int32 index = static_cast<StereoCameraTranslator*>(linked)->GetEyeIndex();
        // Keeps the first translator found for an eye and ignores other indices, which would fall
        // outside the two-element arrays.
        if ((index == 0 || index == 1) && !eyes[index]) eyes[index] = linked;
      }
  // Without an eye the lines stay as they are, since replacing them would empty the list.
  if (!eyes[0] && !eyes[1]) return;
  static const char* const kPostfixes[2] = {kLeftEyePostfix, kRightEyePostfix};
  std::vector<OutputEntry> perEye;
  std::set<std::string> drivers;
  for (const OutputEntry& entry : entries) {
    if (entry.driver.empty()) continue;
    // Several lines may share a driver, but its clones need to be announced once per eye, so only
    // the driver's first line does it.
    const bool first = drivers.insert(entry.driver).second;
    for (int eye = 0; eye < 2; ++eye) {
      if (!eyes[eye]) continue;
      // The render core clones each driver per recorded eye under driver + "_" + postfix.
      if (first) context->AddKeptName(entry.driver, {eyes[eye]->GetNode(), kPostfixes[eye]});
      OutputEntry copy = entry;
      // Has to match the name under which the clone is made, with the same underscore and postfix,
      // or the line would name a driver that does not exist.
      copy.driver = entry.driver + "_" + kPostfixes[eye];
      copy.camera = NodeName(eyes[eye]->GetNode());
      perEye.push_back(copy);
    }
  }
  // Swapped in at the end because the loop above still reads the old list.
  entries = std::move(perEye);
}
