/*
 * Registers the plug-in's objects, tags, material, video post, shaders, graph-view nodes, bitmap
 * loader and bitmap saver with the host. Tables drive the work: a row holds the registration data
 * and the Routine value of the function that registers it. Such a function passes its value to a
 * helper, which walks the table from top to bottom and registers the rows that carry it. The
 * caller therefore sets the order between groups, and the row order sets it inside a group. The
 * tables are filled during static initialisation, so the Register functions must not run before
 * that has finished.
 */
#include "plugin/entry/PluginRegistrations.h"

#include <vector>

#include "c4d.h"
#include "c4d_registry.h"
#include "plugin/videopost/OstrelDummySaver.h"
#include "plugin/imagers/OstrelImager.h"
#include "plugin/aovs/OstrelAOVDialog.h"
#include "plugin/dialog/OstrelNodeEditor.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"
#include "plugin/operator/editor/OstrelOperatorNetworkEditor.h"
#include "plugin/imagers/OstrelImagerVP.h"
#include "plugin/objects/OstrelAov.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/objects/OstrelSky.h"
#include "plugin/objects/OstrelTP.h"
#include "plugin/objects/OstrelVolume.h"
#include "plugin/operator/OstrelOperatorGvOperator.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/commands/CommandRegistrations.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/material/OstrelShaderNetworkMaterial.h"
#include "plugin/scatter/OstrelScatter.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shadernodes/C4DShaderGvOperator.h"
#include "plugin/shadernodes/OstrelComplexIORShader.h"
#include "plugin/shadernodes/OstrelDisplacementShader.h"
#include "plugin/shadernodes/OstrelFamilyShaders.h"
#include "plugin/shadernodes/OstrelLightBlockerShader.h"
#include "plugin/shadernodes/OstrelObjectShader.h"
#include "plugin/shadernodes/OstrelOslShader.h"
#include "plugin/shadernodes/OstrelReferenceShader.h"
#include "plugin/shadernodes/OstrelValueShader.h"
#include "plugin/shadernodes/OstrelRampShaders.h"
#include "plugin/shadernodes/OwnShaderEntries.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/shadernodes/OstrelShaderGvOperator.h"
#include "plugin/tag/OstrelCustomAOVTag.h"
#include "plugin/tag/OstrelMeshLightTag.h"
#include "plugin/tag/OstrelMeshParticlesTag.h"
#include "plugin/tag/OstrelMeshVolumeTag.h"
#include "plugin/tag/OstrelObjectMaskTag.h"
#include "plugin/tag/OstrelTag.h"
#include "plugin/textures/OstrelTxLoader.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/viewport/OstrelViewportShader.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Ties a table row to the function that registers it. A value works only in the tables its
// function reads: a tag row marked Light would be skipped without an error, because RegisterLight
// walks kObjects and not kTags. A new value needs a function that asks for it.
enum class Routine {
  ObjectTag,
  MeshTags,
  MaskAndAovTags,
  ShaderNetworkMaterial,
  Driver,
  Imagers,
  OperatorObject,
  AovObject,
  TPObject,
  Light,
  SkyObject,
  ProceduralObject,
  VolumeObject,
  ViewportShader,
  ShaderGvNode,
  C4DShaderGvNode,
  OperatorGvNode,
  ScatterObject,
  // The renderer-shader nodes before the light-blocker object, the custom shader nodes after.
  RendererShaderGvNodes,
  CustomShaderGvNodes,
};

// A table entry: the routine that owns the row and the row itself. The loops unpack it as [owner,
// row], so the order of the two members matters.
template <class Row>
struct Rows {
  Routine routine;
  Row row;
};

// Objects (name: string resource of the id; info 268435460 unless the row says otherwise),
// in the order in which `PluginStart` calls the routines. Each class's owner adds its row.
constexpr Int32 kGeneratorInfo = 268435460;
// Two places read this table: RegisterObjects, which takes the icon from the row, and
// RegisterShaderGvNodes, which registers the light blocker geometry between two groups of nodes.
// The TP and scatter rows add OBJECT_INPUT, with which the host treats an object's children as the
// generator's input.
const std::vector<Rows<ObjectRow>> kObjects = {
    {Routine::Driver, {kOstrelDriverObjectId, "ostrel_driver", kGeneratorInfo, "driver.png", AllocatePlugin<OstrelDriver>}},
    {Routine::OperatorObject,
     {kOstrelOperatorObjectId, "ostrel_operator", kGeneratorInfo, "operator.png", AllocatePlugin<OstrelOperator>}},
    {Routine::AovObject, {kOstrelAovObjectId, "ostrel_aov", kGeneratorInfo, "aovs.png", AllocatePlugin<OstrelAov>}},
    {Routine::TPObject,
     {kOstrelTPObjectId, "ostrel_tp", kGeneratorInfo | OBJECT_INPUT, "TPgroup.png", AllocatePlugin<OstrelTP>}},
    {Routine::Light, {kOstrelLightObjectId, "ostrel_light", kGeneratorInfo, "light.png", AllocatePlugin<OstrelLight>}},
    {Routine::SkyObject, {kOstrelSkyObjectId, "ostrel_sky", kGeneratorInfo, "sky.png", AllocatePlugin<OstrelSky>}},
    {Routine::ProceduralObject,
     {kOstrelProceduralObjectId, "ostrel_procedural", kGeneratorInfo, "procedural.png",
      AllocatePlugin<OstrelProcedural>}},
    {Routine::VolumeObject,
     {kOstrelVolumeObjectId, "ostrel_volume", kGeneratorInfo, "volume.png", AllocatePlugin<OstrelVolume>}},
    {Routine::ScatterObject,
     {kOstrelScatterObjectId, "ostrel_scatter", kGeneratorInfo | OBJECT_INPUT, "scatter.png", AllocatePlugin<OstrelScatter>}},
    // Kept out of the plug-in menu: the light blocker node makes it.
    {Routine::RendererShaderGvNodes,
     {kOstrelLightBlockerGeoId, "ostrel_light_blocker_geo", PLUGINFLAG_HIDEPLUGINMENU, kOstrelIconFile,
      AllocatePlugin<OstrelLightBlockerGeo>}},
};

// Tags (name: string resource of the id), in three groups at three points of the start.
const std::vector<Rows<TagRow>> kTags = {
    {Routine::ObjectTag, {kOstrelObjectTagId, "ostrel_tag", 3, "ostrel_tag.png", AllocatePlugin<OstrelTag>}},
    {Routine::MeshTags,
     {kMeshLightTagId, "ostrel_mesh_light_tag", 1, "meshlight_tag.png", AllocatePlugin<OstrelMeshLightTag>}},
    {Routine::MeshTags,
     {kMeshParticlesTagId, "ostrel_meshparticles_tag", 3, "meshparticles_tag.png",
      AllocatePlugin<OstrelMeshParticlesTag>}},
    {Routine::MeshTags,
     {kMeshVolumeTagId, "ostrel_meshvolume_tag", 1, "volume.png", AllocatePlugin<OstrelMeshVolumeTag>}},
    {Routine::MaskAndAovTags,
     {kOstrelObjectMaskTagId, "OSTREL_OBJECTMASK_TAG", 7, "objectmask_tag.png", AllocatePlugin<OstrelObjectMaskTag>}},
    {Routine::MaskAndAovTags,
     {kOstrelCustomAovTagId, "ostrel_customaov_tag", 7, "customaov_tag.png", AllocatePlugin<OstrelCustomAOVTag>}},
};

// Materials (name: string resource of the id).
constexpr Int32 kShaderNetworkMaterialInfo = 33;
// The material row names no icon file, unlike the object and tag rows, so RegisterMaterials needs
// no icon set.
const std::vector<Rows<MaterialRow>> kMaterials = {
    {Routine::ShaderNetworkMaterial,
     {kOstrelShaderNetworkMaterialId, "ostrel_shader_network_material", kShaderNetworkMaterialInfo,
      OstrelShaderNetworkMaterial::Alloc}},
};

// Video posts and shaders; the imager video post and shader share the resource text of 1055723.
const std::vector<Rows<VideoPostRow>> kVideoPosts = {
    {Routine::Imagers, {kOstrelImagerVideoPostId, "ostrel_imager_vp", 1, AllocatePlugin<OstrelImagerVP>, 100,
                        kOstrelImagerShaderId}},
};
// The two rows belong to different routines, so the imager shader and the viewport shader are
// registered at separate points of the start.
const std::vector<Rows<ShaderRow>> kShaders = {
    {Routine::Imagers, {kOstrelImagerShaderId, "ostrel_imager", PLUGINFLAG_HIDE, AllocatePlugin<OstrelImager>}},
    // Hidden, and hidden from the plug-in menus.
    {Routine::ViewportShader,
     {kOstrelViewportShaderId, "", PLUGINFLAG_HIDE | PLUGINFLAG_HIDEPLUGINMENU, AllocatePlugin<OstrelViewportShader>}},
};

// Graph-view nodes (icon kOstrelIconFile), in registration order.
const std::vector<Rows<GvNodeRow>> kGvNodes = {
    {Routine::ShaderGvNode, {kOstrelShaderNodeId, nullptr, "gvostrelshader", OstrelShaderGvOperator::Alloc}},
    {Routine::C4DShaderGvNode, {ID_C4D_SHADER_GV_OPERATOR, nullptr, "gvc4dshader", C4DShaderGvOperator::Alloc}},
    {Routine::OperatorGvNode, {kOstrelOperatorNodeId, nullptr, "gvostreloperator", OstrelOperatorGvOperator::Alloc}},
    {Routine::RendererShaderGvNodes,
     {kOstrelLightBlockerNodeId, EntryNames::kLightBlocker, "oxnode_light_blocker", OstrelLightBlockerShader::Alloc}},
    {Routine::RendererShaderGvNodes, {kOstrelOslNodeId, EntryNames::kOsl, "oxnode_osl", OstrelOslShader::Alloc}},
    {Routine::RendererShaderGvNodes, {kOstrelBlackbodyNodeId, EntryNames::kBlackbody, nullptr, OstrelBlackbodyShader::Alloc}},
    {Routine::RendererShaderGvNodes, {kOstrelComplexIorNodeId, EntryNames::kComplexIor, kOstrelComplexIorResource, OstrelComplexIORShader::Alloc}},
    {Routine::RendererShaderGvNodes, {kOstrelRampFloatNodeId, EntryNames::kRampFloat, "oxnode_ramp_float", OstrelRampFloatShader::Alloc}},
    {Routine::RendererShaderGvNodes, {kOstrelRampRgbNodeId, EntryNames::kRampRgb, "oxnode_ramp_rgb", OstrelRampRgbShader::Alloc}},
    {Routine::RendererShaderGvNodes, {kOstrelRandomNodeId, EntryNames::kRandom, "oxnode_random", OstrelRandomShader::Alloc}},
    {Routine::RendererShaderGvNodes, {kOstrelShadowMatteNodeId, EntryNames::kShadowMatte, "oxnode_shadow_matte", OstrelShadowMatteShader::Alloc}},
    {Routine::RendererShaderGvNodes,
     {kOstrelSpaceTransformNodeId, EntryNames::kSpaceTransform, "oxnode_space_transform", OstrelSpaceTransformShader::Alloc}},
    {Routine::RendererShaderGvNodes, {kOstrelTrigoNodeId, EntryNames::kTrigo, "oxnode_trigo", OstrelTrigoShader::Alloc}},
    {Routine::RendererShaderGvNodes,
     {kOstrelVolumeCollectorNodeId, EntryNames::kVolumeCollector, "oxnode_volume_collector", OstrelVolumeCollectorShader::Alloc}},
    {Routine::CustomShaderGvNodes, {kOstrelValueNodeId, "Ostrel value shader", "gvoxshader_value", OstrelValueShader::Alloc}},
    {Routine::CustomShaderGvNodes,
     {kOstrelObjectNodeId, "Ostrel object shader", "gvoxshader_object", OstrelObjectShader::Alloc}},
    {Routine::CustomShaderGvNodes,
     {kXpShaderNodeId, "Ostrel xparticles shader", "gvoxshader_xparticles", OstrelXparticlesShader::Alloc}},
    {Routine::CustomShaderGvNodes,
     {kOstrelDisplacementNodeId, "Ostrel displacement shader", "gvoxshader_displacement", OstrelDisplacementShader::Alloc}},
    {Routine::CustomShaderGvNodes, {kReferenceGvOperatorId, nullptr, "gvrefshader", OstrelReferenceShader::Alloc}},
};

// One icon for all graph-view nodes, so a GvNodeRow carries no icon file of its own.
constexpr const char* kGvNodeIcon = kOstrelIconFile;

// The no-output image format: the last registration of RegisterDriver.
constexpr Int32 kDummySaverInfo = 67108864;
// The host shows this name in its list of image formats.
constexpr const char* kDummySaverName = "Ostrel drivers only (no output)";
constexpr const char* kDummySaverSuffix = "ostrel";

// The caller owns the icon set and can share it with other registrations of the same routine, as
// RegisterDriver and RegisterLight do with their commands. A routine without a row here registers
// nothing, and nothing reports it.
void RegisterObjects(Routine routine, RegistrationIcons& icons) {
  for (const auto& [owner, row] : kObjects)
    if (owner == routine) RegisterObjectRow(row, icons.Get(row.iconFile));
}

void RegisterMaterials(Routine routine) {
  for (const auto& [owner, row] : kMaterials)
    if (owner == routine) RegisterMaterialRow(row);
}

// Walks both tables, video posts before shaders, so a routine with rows in each gets its video
// post registered first. A routine with rows in only one table simply finds no match in the other.
void RegisterVideoPostsAndShaders(Routine routine) {
  for (const auto& [owner, row] : kVideoPosts)
    if (owner == routine) RegisterVideoPostRow(row);
  for (const auto& [owner, row] : kShaders)
    if (owner == routine) RegisterShaderRow(row);
}

// Called twice by RegisterShaderGvNodes with different routines, which lets other work happen
// between the two groups although their rows stand in one table.
void RegisterGvNodes(Routine routine, RegistrationIcons& icons) {
  for (const auto& [owner, row] : kGvNodes)
    if (owner == routine) RegisterGvNodeRow(row, icons.Get(kGvNodeIcon));
}

// Registers one of the three tag groups. For MaskAndAovTags the loop passes over the first four
// rows and registers the last two, the object mask tag and then the custom AOV tag. The result is
// true even when no row matches.
bool RegisterTagsOf(Routine routine) {
  RegistrationIcons icons;
  for (const auto& [owner, row] : kTags)
    if (owner == routine) RegisterTagRow(row, icons.Get(row.iconFile));
  return true;
}

// For routines that register objects and nothing else. The icon set is local, but it lives until
// the last registration of the routine has returned.
bool RegisterObjectsOf(Routine routine) {
  RegistrationIcons icons;
  RegisterObjects(routine, icons);
  return true;
}

// The counterpart of RegisterObjectsOf for routines whose rows are all in kGvNodes; it too returns
// true whatever was registered.
bool RegisterGvNodesOf(Routine routine) {
  RegistrationIcons icons;
  RegisterGvNodes(routine, icons);
  return true;
}

}  // namespace

// The getter is a lambda, so the editor instance is asked for when the getter runs and not during
// registration. The cast turns the concrete editor into the base pointer shared by both kinds of
// network editor.
bool RegisterShaderNetworkMaterial() {
  // The material's "Edit" button opens the shader network editor.
  SetNodeEditorGetter(NodeEditorKind::kShaderNetwork,
                      [] { return static_cast<OstrelNodeEditor*>(OstrelShaderNetworkEditor::GetInstance()); });
  RegisterMaterials(Routine::ShaderNetworkMaterial);
  RegisterShaderNetworkMaterialCommands();
  return true;
}

// Registers the driver command, the driver object and the image format without output, in that
// order. The result is true whatever the single registrations return.
bool RegisterDriver() {
  RegistrationIcons icons;
  RegisterDriverCommand(icons);
  // The driver's "Setup AOVs" button opens the AOV dialog.
  SetSetupAovsOpener(&OpenSetupAovs);
  // Uses the same icon set as the command above, so the set has to stay alive until this call is
  // done.
  RegisterObjects(Routine::Driver, icons);
  RegisterBitmapSaverPlugin(kOstrelDummySaverId, String(kDummySaverName), kDummySaverInfo,
                            HandToHost<OstrelDummySaver>(), String(kDummySaverSuffix));
  return true;
}

// The one routine here that hands back the host's own answer; the others return true in any case.
bool RegisterTxLoader() {
  return RegisterBitmapLoaderPlugin(kOstrelTxLoaderId, String(kOstrelTxLoaderName), PLUGINFLAG_HIDEPLUGINMENU,
                                    HandToHost<OstrelTxLoader>());
}

// Registers the imager video post and then the imager shader. The video post's row also names the
// shader's id, so the two rows have to keep the same kOstrelImagerShaderId.
bool RegisterImagers() {
  RegisterVideoPostsAndShaders(Routine::Imagers);
  return true;
}

// NodeEditorKind keeps this getter apart from the one set in RegisterShaderNetworkMaterial, so the
// order of the two routines does not matter for the buttons.
bool RegisterOperatorObject() {
  // The object's "Edit" button opens the operator network editor.
  SetNodeEditorGetter(NodeEditorKind::kOperatorNetwork,
                      [] { return static_cast<OstrelNodeEditor*>(GetOperatorNetworkEditor()); });
  return RegisterObjectsOf(Routine::OperatorObject);
}
// Like the other one-line object routines below, this finds a single row in kObjects by its
// routine.
bool RegisterAovObject() { return RegisterObjectsOf(Routine::AovObject); }
bool RegisterTPObject() { return RegisterObjectsOf(Routine::TPObject); }

// Not a plain RegisterObjectsOf call, because the light command is registered first and shares the
// icon set with the object.
bool RegisterLight() {
  RegistrationIcons icons;
  RegisterLightCommand(icons);
  RegisterObjects(Routine::Light, icons);
  return true;
}

bool RegisterSkyObject() { return RegisterObjectsOf(Routine::SkyObject); }
bool RegisterProceduralObject() { return RegisterObjectsOf(Routine::ProceduralObject); }
bool RegisterObjectTag() { return RegisterTagsOf(Routine::ObjectTag); }
// Registers three tags in table order: mesh light, mesh particles, mesh volume.
bool RegisterMeshTags() { return RegisterTagsOf(Routine::MeshTags); }
bool RegisterMaskAndAovTags() { return RegisterTagsOf(Routine::MaskAndAovTags); }

bool RegisterVolumeObject() { return RegisterObjectsOf(Routine::VolumeObject); }

// No video post row carries this routine, so only the hidden viewport shader is registered.
bool RegisterViewportShader() {
  RegisterVideoPostsAndShaders(Routine::ViewportShader);
  return true;
}
// This and the next two routines match one row of kGvNodes each, which lets the caller place these
// three nodes independently of the shader nodes registered by RegisterShaderGvNodes.
bool RegisterShaderGvNode() { return RegisterGvNodesOf(Routine::ShaderGvNode); }
bool RegisterC4DShaderGvNode() { return RegisterGvNodesOf(Routine::C4DShaderGvNode); }
bool RegisterOperatorGvNode() { return RegisterGvNodesOf(Routine::OperatorGvNode); }
bool RegisterScatterObject() { return RegisterObjectsOf(Routine::ScatterObject); }

// Registers in three steps: the 11 renderer shader nodes, the light blocker geometry object, then
// the 5 custom shader nodes. The two Routine values exist for this split; with a single value, all
// 16 nodes would be registered before the object.
bool RegisterShaderGvNodes() {
  RegistrationIcons icons;
  RegisterGvNodes(Routine::RendererShaderGvNodes, icons);
  // The light blocker object shares its routine with the renderer shader nodes but stands in
  // kObjects, so the call above does not reach it. Its row names the same icon file as
  // kGvNodeIcon.
  for (const auto& [owner, row] : kObjects)
    if (owner == Routine::RendererShaderGvNodes) RegisterObjectRow(row, icons.Get(kGvNodeIcon));
  RegisterGvNodes(Routine::CustomShaderGvNodes, icons);
  // The own shader nodes' infos join the shader registry on every build of it; the own
  // entries' and the host shaders' parameter names are registered once.
  C4DOxShaders::GetInstance(false)->AddBuildCallback(AddOwnShaderInfos);
  RegisterOwnShaderParams();
  RegisterC4DShaderParams();
  return true;
}
