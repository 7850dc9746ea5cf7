// Message dispatch of the renderer shader node: description buttons, reactions to parameter
// changes, request 1003 and the host's asset messages. The base's handling (help button,
// change notification, requests) always follows.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "c4d_filerequest.h"
#include "c4d_projectsave.h"
#include "plugin/customgui/ImgPreviewRegistry.h"
#include "plugin/datatypes/OstrelImgPreviewData.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/conversion/LegacyShaderUpgrades.h"
#include "plugin/shader/conversion/StandardSurfaceToOpenPbr.h"
#include "plugin/shader/graph/NodeCommandServices.h"
#include "plugin/shadernodes/AovWriteCommands.h"
#include "plugin/shadernodes/ChannelMenus.h"
#include "plugin/shadernodes/ColorCorrectCommands.h"
#include "plugin/shadernodes/ImageFileCommands.h"
#include "plugin/shadernodes/LayerCommands.h"
#include "plugin/util/documents/NodeChangedRequest.h"
#include "plugin/shadernodes/OstrelShaderGvOperator.h"
#include "plugin/shadernodes/SurfacePresets.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/ids/RendererIds.h"

namespace {


// ---- buttons

enum class FileAction { Reveal, Open };

// Opens (edit) or reveals (locate) the image file of the node, resolved for the current
// frame. A file from a scene could be anything: only image files are handed to the
// system's default application, any other file is only shown in the file browser.
void ShowImageFile(GvNode* node, FileAction action) {
  OstrelGvShaderNode wrapper(node);
  if (!wrapper.IsValid()) return;
  const std::string path = FilenameToStdString(node->GetOpContainerInstance()->GetFilename(ParamIds::kImageFilename));
  if (path.empty()) return;
  const std::string resolved = ActivePathResolver::Get(node->GetDocument())->ResolveForFrame(path, PathKind::Image);
  const Filename file = StdStringToFilename(resolved);
  if (!GeFExist(file)) {
    LogError("File not found: %s", resolved.c_str());
    return;
  }
  ShowInFinder(file, action == FileAction::Open && IsImageFile(resolved));
}

// Runs a command of any shader node on the graph-view node.
template <void (*Command)(OstrelShaderNode&)>
void OnNode(GvNode* node) {
  OstrelGvShaderNode wrapper(node);
  Command(wrapper);
}

void ReloadImage(GvNode* node) {
  OnNode<FlushTextureCache>(node);
  node->SetDirty(DIRTYFLAGS_DESCRIPTION);
  SendNodeChanged(node);
  BaseContainer* data = node->GetOpContainerInstance();
  if (const auto* preview = static_cast<const OstrelImgPreviewData*>(
          GetContainerCustomData(*data, OSTREL_SHADER_GV_IMAGE_PREVIEW, kOstrelImgPreviewDataType)))
    GetImgPreviewRegistry().Remove(ResolveImgPreviewPath(*preview), GetImgPreviewPixelSize(*preview));
  RefreshImagePreviewFile(node);
  SpecialEventAdd(kOstrelImgPreviewCustomGui, kImgPreviewRedrawMessage);
}

void SwapInputs(GvNode* node, Int32 a, Int32 b) {
  OstrelGvShaderNode wrapper(node);
  OstrelShaderNetwork::SwapInputs(&wrapper, OstrelShaderParam(a), OstrelShaderParam(b));
  node->SetDirty(DIRTYFLAGS_DESCRIPTION);
}

using NodeAction = std::function<void(GvNode*)>;

// The move and input-swap buttons of one layer shader: eight of each, for layers 1 to 8.
struct LayerButtons {
  const char* entry;
  Int32 firstSwap;
  Int32 firstMove;
};
constexpr LayerButtons kLayerButtons[] = {
    {EntryNames::kLayerShader, 44400, 44408},
    {EntryNames::kLayerRgba, 44500, 44508},
    {EntryNames::kLayerFloat, 44600, 44608},
};
constexpr Int32 kLayerButtonCount = 8;

// The layer button pressed, when the id is one.
bool RunLayerButton(GvNode* node, Int32 id) {
  for (const LayerButtons& row : kLayerButtons) {
    const bool swap = id >= row.firstSwap && id < row.firstSwap + kLayerButtonCount;
    const bool move = id >= row.firstMove && id < row.firstMove + kLayerButtonCount;
    if (!swap && !move) continue;
    OstrelGvShaderNode wrapper(node);
    if (swap) SwapLayerInputs(wrapper, row.entry, id, row.firstSwap);
    else MoveLayer(wrapper, row.entry, id, row.firstMove);
    node->SetDirty(DIRTYFLAGS_DESCRIPTION);
    return true;
  }
  return false;
}

void ConvertToOpenPbr(GvNode* node) {
  OstrelGvShaderNode wrapper(node);
  ConvertStandardSurfaceToOpenPBR(&wrapper);
}

// The convert buttons: each replaces the node by one of the shader that succeeds its own.
struct ConversionButton {
  Int32 id;
  void (*convert)(GvNode*);
};
constexpr ConversionButton kConversionButtons[] = {
    {112455460, ConvertToOpenPbr},                  // standard_surface.convert_to_openpbr
    {663955035, UpgradeStandardSurfaceShader},      // the legacy standard shader
    {223744782, UpgradeStandardHairShader},         // the legacy hair shader
    {77671599, UpgradeLayerColorShader},            // layer_color.convert
    {960515921, UpgradeLayerShader},                // layer.convert
    {638335879, UpgradeCompositeShader},            // composite.convert
    {1446797427, UpgradeXParticlesShader},          // xparticles.convert
    {751292853, UpgradeNormalDisplacementShader},   // normal_displacement.convert
    {656629215, UpgradeVectorDisplacementShader},   // vector_displacement.convert
};

// Runs the convert button pressed, when the id is one, as one undo step of the node's
// document. The conversion frees the node: the caller must not touch it afterwards.
bool RunConversionButton(GvNode* node, Int32 id) {
  for (const ConversionButton& row : kConversionButtons) {
    if (row.id != id) continue;
    BaseDocument* doc = node->GetDocument();
    if (doc) doc->StartUndo();
    row.convert(node);
    if (doc) doc->EndUndo();
    EventAdd();
    return true;
  }
  return false;
}

// Buttons by description id (the layer and convert buttons are tables of their own, above).
const std::map<Int32, NodeAction>& Buttons() {
  static const std::map<Int32, NodeAction> buttons = {
      {300, OnNode<LoadShaderPreset>},                                              // load user preset
      {301, OnNode<SaveShaderPreset>},                                              // save user preset
      {302, OnNode<DeleteShaderPreset>},                                            // delete user preset
      {577785771, OnNode<CalculateImageTiming>},                                    // image.timing_calculate
      {56331662, OnNode<AddColorCorrect>},                                          // image.add_color_correct
      {1123366829, OnNode<RemoveColorCorrect>},                                     // image.remove_color_correct
      {443093832, OnNode<ApplyDensityChannelPreset>},                               // standard_volume.density_channel_presets
      {201478510, OnNode<ApplyScatterColorChannelPreset>},                          // standard_volume.scatter_channel_presets
      {229825558, OnNode<ApplyTransparentChannelPreset>},                           // standard_volume.transparent_channel_presets
      {1597908481, OnNode<ApplyEmissionChannelPreset>},                             // standard_volume.emission_channel_presets
      {227291386, OnNode<ApplyTemperatureChannelPreset>},                           // standard_volume.temperature_channel_presets
      // The attribute buttons of the four user-data shaders.
      {127406285, OnNode<ChooseUserDataAttribute>},
      {131421560, OnNode<ChooseUserDataAttribute>},
      {993118589, OnNode<ChooseUserDataAttribute>},
      {1038749102, OnNode<ChooseUserDataAttribute>},
      {474864004, [](GvNode* node) { ShowImageFile(node, FileAction::Open); }},     // image.edit
      {1444064338, [](GvNode* node) { ShowImageFile(node, FileAction::Reveal); }},  // image.locate
      {1220773139, ReloadImage},                                                    // image.reload
      {341852436, [](GvNode* node) { SwapInputs(node, ParamIds::kMixShaderShader1, ParamIds::kMixShaderShader2); }},  // mix_shader.swap_inputs
      {1151762919, [](GvNode* node) { SwapInputs(node, ParamIds::kMixRgbaInput1, ParamIds::kMixRgbaInput2); }}, // mix_rgba.swap_inputs
      // The filter of the node's own document, which need not be the active one.
      {832805235, [](GvNode* node) { AddContourFilter(node->GetDocument()); }},      // toon.set_contour_filter
      {279719536, [](GvNode* node) { RemoveContourFilter(node->GetDocument()); }},   // toon.unset_contour_filter
  };
  return buttons;
}

// ---- parameter changes

// Locked vectors and pairs: {vector or first of the pair, second of the pair or 0, lock}.
struct Lock {
  Int32 first;
  Int32 second;
  Int32 lock;
};

constexpr Lock kLocks[] = {
    {ParamIds::kStandardSssRadius, 0, 410634883},
    {ParamIds::kStandardSurfaceSubsurfaceRadius, 0, ParamIds::kStandardSurfaceUniformSssRadius},
    {ParamIds::kNoiseScale, 0, 922439192},
    {ParamIds::kCellNoiseScale, 0, 1261035337},
    {ParamIds::kTriplanarScale, 0, 1936725447},
    {ParamIds::kUvTransformScaleFrame, 0, 959914880},
    {ParamIds::kImageSscale, ParamIds::kImageTscale, 1119996931},  // image.sscale, image.tscale
};

const std::map<Int32, std::function<void(OstrelShaderGvOperator&, GvNode*)>>& Reactions() {
  using Reaction = std::function<void(OstrelShaderGvOperator&, GvNode*)>;
  // A command of any shader node, run on the graph-view node.
  auto command = [](void (*run)(OstrelShaderNode&)) {
    return [run](OstrelShaderGvOperator&, GvNode* node) {
      OstrelGvShaderNode wrapper(node);
      run(wrapper);
    };
  };
  const Reaction resetStandard = command(ResetStandardSurfaceMaterialType);
  const Reaction resetOpenPbr = command(ResetOpenPbrMaterialType);
  static const std::map<Int32, Reaction> reactions = {
      {OSTREL_SHADER_GV_TYPE,
       [](OstrelShaderGvOperator& self, GvNode* node) {
         self.OnShaderTypeChanged(node);
         RefreshImagePreviewFile(node);
       }},
      {ParamIds::kImageFilename, [](OstrelShaderGvOperator&, GvNode* node) { RefreshImagePreviewFile(node); }},
      {ParamIds::kStandardSurfaceMaterialType, command(ApplyStandardSurfaceMaterialType)},
      {149194510, command(ApplyStandardSurfaceMetalPreset)},    // standard_surface.metal_presets
      {ParamIds::kStandardSurfaceSssPresets, command(ApplyStandardSurfaceSssPreset)},
      {ParamIds::kOpenPbrSurfaceMaterialType, command(ApplyOpenPbrMaterialType)},
      {ParamIds::kOpenPbrSurfaceMetalPresets, command(ApplyOpenPbrMetalPreset)},
      {ParamIds::kOpenPbrSurfaceSubsurfacePresets, command(ApplyOpenPbrSubsurfacePreset)},
      // A lobe weight changed by hand: the surface is no longer the preset it was.
      {ParamIds::kStandardSurfaceMetalness, resetStandard},
      {ParamIds::kStandardSurfaceTransmission, resetStandard},
      {ParamIds::kStandardSurfaceSubsurface, resetStandard},
      {ParamIds::kStandardSurfaceThinWalled, resetStandard},
      {ParamIds::kOpenPbrSurfaceBaseMetalness, resetOpenPbr},
      {ParamIds::kOpenPbrSurfaceTransmissionWeight, resetOpenPbr},
      {ParamIds::kOpenPbrSurfaceSubsurfaceWeight, resetOpenPbr},
      {ParamIds::kOpenPbrSurfaceGeometryThinWalled, resetOpenPbr},
      // The AOV of an AOV-write shader follows its name.
      {ParamIds::kAovWriteIntAovName, command(UpdateAovName)},
      {ParamIds::kAovWriteFloatAovName, command(UpdateAovName)},
      {ParamIds::kAovWriteRgbAovName, command(UpdateAovName)},
      {ParamIds::kAovWriteRgbaAovName, command(UpdateAovName)},
      {ParamIds::kAovWriteVectorAovName, command(UpdateAovName)},
  };
  return reactions;
}

void CollectNodeAssets(OstrelShaderGvOperator& self, GvNode* node, FileListRequest* request) {
  const C4DOxShaderInfo* info = self.GetNodeEntryInfo(node);
  if (!info || !request) return;
  GVShaderTranslatorUtil* util = self.GetTranslatorUtil();
  if (info->id != EntryIds::kImage) {
    util->CollectAssets(node, info->name.c_str(), request);
    return;
  }
  const BaseContainer* data = node->GetOpContainerInstance();
  const bool timing = data->GetBool(ParamIds::kImageTimingEnable);
  const Int32 from = data->GetInt32(ParamIds::kImageTimingFrom);
  const Int32 to = data->GetInt32(ParamIds::kImageTimingTo);
  std::set<Int32> frames;
  if (timing && from <= to)
    for (Int32 frame = from; frame <= to; ++frame) frames.insert(frame);
  util->CollectFileAssetsForFrames(node, ParamIds::kImageFilename, timing, static_cast<Int32>(PathKind::Image), frames, request);
}

}  // namespace

Bool OstrelShaderGvOperator::Message(GeListNode* element, Int32 type, void* data) {
  auto* node = static_cast<GvNode*>(element);
  if (!node) return OstrelShaderGvOperatorData::Message(element, type, data);
  switch (type) {
    case MSG_OSTREL_REQUEST:
      if (data && static_cast<BaseContainer*>(data)->GetInt32(OSTREL_REQUEST_CODE) == OSTREL_REQUEST_REBUILD_SHADER_NODE)
        OnShaderTypeChanged(node);
      break;
    case MSG_DESCRIPTION_COMMAND: {
      const auto* command = static_cast<DescriptionCommand*>(data);
      if (!command || command->_descId.GetDepth() == 0) break;
      const auto& buttons = Buttons();
      const Int32 id = command->_descId[0].id;
      // A converted node is freed: the base has nothing to do for a convert button, and
      // must not read the node any more.
      if (RunConversionButton(node, id)) return true;
      if (const auto it = buttons.find(id); it != buttons.end()) it->second(node);
      else RunLayerButton(node, id);
      break;
    }
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      const auto* post = static_cast<DescriptionPostSetValue*>(data);
      if (!post || !post->descid || post->descid->GetDepth() == 0) break;
      const Int32 changed = (*post->descid)[0].id;
      BaseContainer& container = *node->GetOpContainerInstance();
      for (const Lock& lock : kLocks) {
        if (lock.second == 0) SyncLockedVector(container, changed, lock.first, lock.lock);
        else SyncLockedFloatPair(container, changed, lock.first, lock.second, lock.lock);
      }
      const auto& reactions = Reactions();
      if (const auto it = reactions.find(changed); it != reactions.end()) it->second(*this, node);
      break;
    }
    case MSG_COLLECT_FILES: CollectNodeAssets(*this, node, static_cast<FileListRequest*>(data)); break;
    case MSG_RENAMETEXTURES:
      if (const C4DOxShaderInfo* info = GetNodeEntryInfo(node))
        GetTranslatorUtil()->RenameTextures(node, info->name.c_str(), static_cast<RenameTextureMessage*>(data));
      break;
    case MSG_STRIP_FILE_FOLDERS:
      if (const C4DOxShaderInfo* info = GetNodeEntryInfo(node))
        GetTranslatorUtil()->LocalizeAssetFilenames(node, info->name.c_str());
      break;
    default: break;
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}
