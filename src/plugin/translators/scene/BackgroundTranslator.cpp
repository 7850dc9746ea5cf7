/*
 * Renders a host object as the scene background, using the first texture tag on it whose material
 * can serve as one. Init acquires the translators of that material and of the offscreen colour
 * shader, and Export later looks translators up to connect the image, its frame and the colour
 * outside it. If the background is also visible in transmission, Export builds a small graph of
 * nodes shared across the universe that supplies the uv coordinates. The tag is searched afresh on
 * each use; only the material's dirty count is kept, stored by the snapshot and compared when the
 * dirty flags are computed.
 */
#include "plugin/translators/scene/BackgroundTranslator.h"

#include <string>

#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/ObjectTagDefaults.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/registry/C4DOxShaders.h"

namespace {

// Texture or environment shaders may be a background.
constexpr Int32 kBackgroundShaderClasses = SHADER_CLASS_ENVIRONMENT | SHADER_CLASS_TEXTURE;
constexpr float kFarClipUnset = 1e30f;
// Rays that see the background: camera only, or also transmission.
constexpr uint8_t kVisibleToCamera = 1;
constexpr uint8_t kVisibleInTransmission = 13;

// A classic standard material, or one whose root shader is a texture or an environment.
bool IsUsableBackgroundMaterial(BaseMaterial* material) {
  return material && (IsClassicStandardMaterial(material) ||
                      OstrelShaderNetwork::HasRootShaderFlag(material, kBackgroundShaderClasses));
}

}  // namespace

BackgroundTranslator::BackgroundTranslator(BaseList2D* element, RenderContext* context)
    : AbstractTranslator("BackgroundTranslator", element, context) {}

// The container belongs to the host tag and is only borrowed. It is null when there is no tag, so
// each caller has to handle missing settings.
const BaseContainer* BackgroundTranslator::Settings() {
  BaseTag* tag = GetHostObject(false);
  return tag ? tag->GetDataInstance() : nullptr;
}

// Walks the tags in order and returns the first usable one, so an unusable material is passed over
// rather than ending the search. Only Export asks for the report; the enabled and dirty checks
// search with it off, which keeps them from logging the same warning again.
BaseTag* BackgroundTranslator::FindBackgroundTextureTag(bool report) {
  BaseList2D* element = GetElement();
  if (!element || !element->IsInstanceOf(Obase)) return nullptr;
  for (BaseTag* tag = static_cast<BaseObject*>(element)->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (tag->GetType() != Ttexture) continue;
    BaseMaterial* material = static_cast<TextureTag*>(tag)->GetMaterial();
    // A texture tag without a material is skipped without a warning, even when reporting.
    if (!material) continue;
    if (IsUsableBackgroundMaterial(material)) return tag;
    if (report) RendererLogWarning("Invalid background shader: %s", StringToStdString(material->GetName()).c_str());
  }
  return nullptr;
}

BaseMaterial* BackgroundTranslator::GetBackgroundMaterial() {
  BaseTag* tag = FindBackgroundTextureTag(false);
  return tag ? static_cast<TextureTag*>(tag)->GetMaterial() : nullptr;
}

// Without a usable texture tag the background is disabled, even when the object itself is
// renderable.
bool BackgroundTranslator::IsEnabled() {
  BaseList2D* element = GetElement();
  return element && element->IsInstanceOf(Obase) && IsObjectRenderable(static_cast<BaseObject*>(element)) &&
         FindBackgroundTextureTag(false) && AbstractTranslator::IsEnabled();
}

// Acquires the translators ahead of Export, which only looks them up with FindTranslator and does
// not create them.
void BackgroundTranslator::Init() {
  if (BaseMaterial* material = GetBackgroundMaterial()) AcquireLinkedTranslator(material, false);
  if (const BaseContainer* settings = Settings()) {
    RenderContext* context = GetRenderContext();
    // The shader link of the offscreen colour is stored under the id right after the colour
    // itself.
    if (BaseList2D* shader = settings->GetLink(ParamIds::kBackgroundOffscreenColor + 1, context ? context->GetDocument() : nullptr))
      AcquireLinkedTranslator(shader, false);
  }
  AbstractTranslator::Init();
}

void BackgroundTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  // The background has no motion keys, so it is written once, at step 0.
  if (!node || !GetElement() || step != 0) return;
  const uint64_t started = OxProfileCounter();
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  BaseTag* tag = FindBackgroundTextureTag(true);
  BaseMaterial* material = tag ? static_cast<TextureTag*>(tag)->GetMaterial() : nullptr;
  const BaseContainer* settings = Settings();

  // The image: the material's colour shader, or its plain colour.
  AbstractTranslator* source = nullptr;
  // White stays in place when there is no material or when a shader supplies the image.
  Vector color(1.0, 1.0, 1.0);
  if (material && IsClassicStandardMaterial(material)) {
    // A colour shader takes precedence: the plain colour is read only when no shader is linked,
    // even if that shader turns out to have no translator.
    BaseList2D* shader = material->GetDataInstance()->GetLink(MATERIAL_COLOR_SHADER, doc);
    if (shader) {
      source = context ? context->FindTranslator(shader) : nullptr;
    } else {
      color = material->GetDataInstance()->GetVector(MATERIAL_COLOR_COLOR);
      if (context) color = context->GetColorManager().ConvertVector(color, GetProfileConversionMode(), true);
    }
  } else if (material && context) {
    // For a material that is not a classic one, the material's own translator is the image source.
    source = context->FindTranslator(material);
  }
  // The constant is written in every case, with alpha 1, before the source is passed on for
  // linking.
  OxNodeSetRGBA(node, "passthrough", static_cast<float>(color.x), static_cast<float>(color.y),
                static_cast<float>(color.z), 1.0f);
  LinkTranslatorOutput(source, "", "passthrough");

  // The frame: without tiling one copy, with tiling the repetitions (0: endless).
  const BaseContainer* frame = tag ? tag->GetDataInstance() : nullptr;
  // Without a tag the frame falls back to offset 0, length 1 and a single copy.
  const float ou = frame ? static_cast<float>(frame->GetFloat(TEXTURETAG_OFFSETX)) : 0.0f;
  const float ov = frame ? static_cast<float>(frame->GetFloat(TEXTURETAG_OFFSETY)) : 0.0f;
  float lu = frame ? static_cast<float>(frame->GetFloat(TEXTURETAG_LENGTHX, 1.0)) : 1.0f;
  float lv = frame ? static_cast<float>(frame->GetFloat(TEXTURETAG_LENGTHY, 1.0)) : 1.0f;
  const bool tiling = frame && frame->GetBool(TEXTURETAG_TILE);
  float ru = tiling ? static_cast<float>(frame->GetFloat(TEXTURETAG_TILESX)) : 1.0f;
  float rv = tiling ? static_cast<float>(frame->GetFloat(TEXTURETAG_TILESY)) : 1.0f;
  // Has to come before the zeros are replaced below, since 0 is what marks endless tiling. Any
  // other count wraps to "color", so the offscreen colour shows outside the frame.
  OxNodeSetStr(node, ParamNames::kWrapFrameU, ru == 0.0f ? "periodic" : "color");
  OxNodeSetStr(node, ParamNames::kWrapFrameV, rv == 0.0f ? "periodic" : "color");
  // An endless axis counts as one copy from here on; a 0 would collapse the scale to nothing.
  if (ru == 0.0f) ru = 1.0f;
  if (rv == 0.0f) rv = 1.0f;
  // The frame has to span all copies: length 0.25 with 2 repetitions gives scale 0.5 and repeat 2,
  // so each copy still covers 0.25.
  lu *= ru;
  lv *= rv;
  // The host's v runs downwards.
  OxNodeSetVec2(node, "translate_frame", ou, -ov);
  OxNodeSetVec2(node, ParamNames::kScaleFrame, lu, lv);
  // With v flipped, the host's origin at the top left lies at v = 1, so the frame scales from that
  // corner.
  OxNodeSetVec2(node, "pivot_frame", 0.0f, 1.0f);
  OxNodeSetVec2(node, "repeat", ru, rv);

  ExportOffscreenColor(node, settings);

  const bool transmission = settings && settings->GetBool(ParamIds::kBackgroundVisibleInTransmission);
  // This is an option of the whole universe, not of this node, so the background exported last
  // decides it.
  if (OtNode* options = context ? OxUniverseGetOptions(context->GetUniverse()) : nullptr)
    OxNodeSetByte(options, "background_visibility", transmission ? kVisibleInTransmission : kVisibleToCamera);
  // The node may still hold the uv link of an earlier export, so it is removed when transmission
  // is off.
  if (transmission)
    BuildVisibilityGraph(node, settings);
  else
    OxNodeUnlink(node, "uvcoords");

  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void BackgroundTranslator::Export(int)", node);
}

// Writes the plain colour and then either links the shader over it or removes an old link. Without
// settings the colour is black and nothing is linked.
void BackgroundTranslator::ExportOffscreenColor(OtNode* node, const BaseContainer* settings) {
  RenderContext* context = GetRenderContext();
  Vector color;
  BaseList2D* shader = nullptr;
  if (settings) {
    color = settings->GetVector(ParamIds::kBackgroundOffscreenColor);
    if (context) color = context->GetColorManager().ConvertVector(color, GetProfileConversionMode(), true);
    shader = settings->GetLink(ParamIds::kBackgroundOffscreenColor + 1, context ? context->GetDocument() : nullptr);
    AbstractTranslator* translator = shader && context ? context->FindTranslator(shader) : nullptr;
    // Only a shader that has a translator can be classified; one without passes this test and goes
    // on to the link below.
    if (translator && !translator->HasShaderClassification(kBackgroundShaderClasses)) {
      const std::string name = StringToStdString(translator->GetElement()->GetName()).substr(0, 128);
      RendererLogWarning("%s is not valid for Background offscreen_color, only texture (T) type shaders are allowed",
                         name.c_str());
      // The refused connection is still recorded in the graph although no link is made.
      if (TranslationGraph* graph = GetGraph()) graph->RecordConnection(translator, "", node, "offscreen_color", true);
      // Clearing the shader leads to the unlink branch below, so the plain colour shows instead.
      shader = nullptr;
    }
  }
  OxNodeSetRGBA(node, ParamNames::kWrapFrameColor, static_cast<float>(color.x), static_cast<float>(color.y),
                static_cast<float>(color.z), 1.0f);
  if (shader)
    LinkElementOutput(shader, "", node, "wrap_frame_color");
  else
    OxNodeUnlink(node, ParamNames::kWrapFrameColor);
}

// Builds a chain of four state nodes feeding one uv node, which feeds this background's
// "uvcoords". The nodes are shared, so the distance and object switch written here hold for every
// background of the universe, and the last export wins.
void BackgroundTranslator::BuildVisibilityGraph(OtNode* node, const BaseContainer* settings) {
  RenderContext* context = GetRenderContext();
  OtUniverse* universe = context ? context->GetUniverse() : nullptr;
  // Shared by every background of the universe; found again by name.
  auto shared = [universe](const char* entry, const char* name) -> OtNode* {
    // Looking the name up first lets a repeated export reuse the node instead of adding a second
    // one.
    OtNode* found = OxNodeLookUpByName(universe, name);
    if (!found) found = OxNode(universe, entry, name);
    if (!found) RendererLogWarning("Failed to create %s shader for background transmission visibility graph", entry);
    return found;
  };
  OtNode* uvcoords = shared(EntryNames::kBackgroundUvcoords, "__background_uvcoords");
  if (!uvcoords) return;
  const double unitScale = context ? context->GetUnitScale() : 1.0;
  bool renderAsObject = false;
  // Stays in force for a mode other than 0 or 1, without settings, and in mode 0 when there is no
  // camera or far clip.
  double distance = kBackgroundDefaultDistance * unitScale;
  if (settings) {
    renderAsObject = settings->GetBool(ParamIds::kBackgroundRenderAsObject);
    const Int32 mode = settings->GetInt32(ParamIds::kBackgroundDistanceMode);
    if (mode == 0) {
      // The camera's far clip, unless it has none.
      OtNode* options = OxUniverseGetOptions(universe);
      // The far clip comes from the camera node set in the universe's options, so that has to be
      // in place for mode 0 to find it.
      auto* camera = options ? static_cast<OtNode*>(OxNodeGetPtr(options, ParamNames::kCamera)) : nullptr;
      const float farClip = camera ? OxNodeGetFlt(camera, ParamNames::kFarClip) : kFarClipUnset;
      // Taken as it stands because it comes from a renderer node; the user's distance in mode 1 is
      // a host length and is multiplied by the unit scale.
      if (farClip != kFarClipUnset) distance = farClip;
    } else if (mode == 1) {
      distance = settings->GetFloat(ParamIds::kBackgroundDistance) * unitScale;
    }
  }
  OxNodeSetInt(uvcoords, ParamNames::kRenderAsObject, renderAsObject ? 1 : 0);
  OxNodeSetFlt(uvcoords, "dist", static_cast<float>(distance));
  struct State {
    const char* entry;
    const char* name;
    const char* variable;
  };
  const State states[] = {{EntryNames::kStateFloat, "__background_sx", "sx"},
                          {EntryNames::kStateFloat, "__background_sy", "sy"},
                          {EntryNames::kStateVector, "__background_Ro", "Ro"},
                          {EntryNames::kStateVector, "__background_Rd", "Rd"}};
  OtNode* made[4] = {};
  // All four nodes must exist before any is linked. If one fails, the function returns without
  // touching the links.
  for (int i = 0; i < 4; ++i) {
    made[i] = shared(states[i].entry, states[i].name);
    if (!made[i]) return;
    OxNodeSetStr(made[i], ParamNames::kVariable, states[i].variable);
  }
  // The variable name is also the name of the input on the uv node, so "sx" drives "sx". A new
  // entry in the table needs an input of the same name.
  for (int i = 0; i < 4; ++i) OxNodeLink(made[i], states[i].variable, uvcoords);
  OxNodeLink(uvcoords, "uvcoords", node);
}

// Keeps the dirty count of a classic material only, and 0 for any other or none. ComputeDirtyFlags
// compares against it, so both must apply the same test.
void BackgroundTranslator::StoreDirtySnapshot() {
  AbstractTranslator::StoreDirtySnapshot();
  BaseMaterial* material = GetBackgroundMaterial();
  _materialDirtySnapshot =
      material && IsClassicStandardMaterial(material) ? static_cast<Int32>(material->GetDirty(DIRTYFLAGS_ALL)) : 0;
}

// Adds to the flags the base class has just computed, so the base call comes first. If the
// snapshot holds 7 and the material now reports 8, the data flag is set and the background is
// exported again.
void BackgroundTranslator::ComputeDirtyFlags() {
  AbstractTranslator::ComputeDirtyFlags();
  BaseMaterial* material = GetBackgroundMaterial();
  if (material && IsClassicStandardMaterial(material) &&
      static_cast<Int32>(material->GetDirty(DIRTYFLAGS_ALL)) != _materialDirtySnapshot)
    _dirtyFlags |= kDirtyData;
  RenderContext* context = GetRenderContext();
  // The distance is copied from the camera's far clip, so a camera change has to mark this
  // translator too, even if nothing of its own changed.
  if (context && IsRenderedAtCameraFarClip()) {
    AbstractTranslator* camera = context->GetCameraTranslator();
    // A camera that is waiting to be rebuilt does not count here; only one that is dirty without
    // needing a rebuild does.
    if (camera && !camera->NeedsRebuild() && camera->IsDirty()) _dirtyFlags |= kDirtyData;
  }
}

// Distance mode 0 is the one in which BuildVisibilityGraph reads the far clip; a change to the
// modes there has to be matched here.
bool BackgroundTranslator::IsRenderedAtCameraFarClip() {
  const BaseContainer* settings = Settings();
  return settings && settings->GetBool(ParamIds::kBackgroundRenderAsObject) && settings->GetInt32(ParamIds::kBackgroundDistanceMode) == 0;
}
