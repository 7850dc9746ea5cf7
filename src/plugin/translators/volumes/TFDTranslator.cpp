/*
 * Mirrors a TurbulenceFD container's state in member fields and writes it to the node.
 * ComputeDirtyFlags compares the live container with those fields and raises the cache-frame and
 * shader-settings bits. PrepareMotionKeys then refreshes the fields through UpdateContainerState,
 * and Export sends them at step 0, using the update flags to choose which groups go out.
 * PrepareMotionKeys must therefore run before Export, or the node receives the values of an
 * earlier update. The constructor's version check decides whether the translator can be enabled at
 * all.
 */
#include "plugin/translators/volumes/TFDTranslator.h"

#include <cmath>
#include <utility>

#include "c4d_registry.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/volumes/TFDTagTranslatorUtil.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/TagDescriptionIds.h"

namespace {

// The container's choice of the channel its default shader reads.
constexpr Int32 kContainerShadingChannelId = 1186;
constexpr Int32 kContainerShadingDensity = 1185;
constexpr const char* kRequiredRelease = "v1.0 1398";

// Numbers differ when unequal, a NaN counting as a difference.
template <typename T>
bool Differs(T a, T b) {
  return !(a == b);
}

// Texts are compared as references, not by their characters.
bool TextDiffers(const tfd::api::String* a, const tfd::api::String* b) { return a != b; }

// Overload resolution prefers this function for subgrids; the template above would need an
// equality operator that the struct does not have.
bool Differs(const TFDShaderSettings::Subgrid& a, const TFDShaderSettings::Subgrid& b) {
  return Differs(a.velocityDisplacement, b.velocityDisplacement) || Differs(a.noiseIntensity, b.noiseIntensity) ||
         Differs(a.noiseSmallestSize, b.noiseSmallestSize) || Differs(a.noiseLargestSize, b.noiseLargestSize) ||
         Differs(a.noiseSmallPower, b.noiseSmallPower) || Differs(a.noisePeriod, b.noisePeriod);
}

// A null text and null characters both become an empty string. The length is passed along, so the
// copy does not depend on a terminating zero.
OtString Text(const tfd::api::String* text) {
  return text && text->data() ? StdStringToOtString(std::string(text->data(), text->length())) : OtString();
}

void SetSubgrid(OtNode* node, const char* group, const TFDShaderSettings::Subgrid& subgrid) {
  const std::pair<const char*, double> values[] = {
      {"velocity_displacement", subgrid.velocityDisplacement}, {"noise_intensity", subgrid.noiseIntensity},
      {"noise_smallest_size", subgrid.noiseSmallestSize},      {"noise_largest_size", subgrid.noiseLargestSize},
      {"noise_small_power", subgrid.noiseSmallPower},          {"noise_period", subgrid.noisePeriod},
  };
  // Names are joined from three parts: group "smoke" and "noise_period" give
  // "smoke_subgrid_noise_period". The temporary string lives until the setter returns, which keeps
  // its c_str() pointer valid for the call.
  for (const auto& [name, value] : values)
    OxNodeSetFlt(node, (std::string(group) + "_subgrid_" + name).c_str(), static_cast<float>(value));
}

}  // namespace

TFDTranslator::TFDTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("TFDTranslator", element, context) {
  // A missing library leaves _libraryUsable true and logs nothing; the flag is cleared only for an
  // installed library of another version.
  if (!TFDLibrary::IsInstalled()) return;
  const Int32 version = TFDLibrary::GetVersion();
  if (version == TFDLibrary::kInterfaceVersion) return;
  _libraryUsable = false;
  // Version 6 has already returned, so this branch means 7 or higher, where this plug-in is the
  // older side. Version 5 or lower takes the other message, which asks for a newer TFD.
  if (version > 5)
    RendererLogError("Incompatible TFD API version (installed: %d, required: %d). Please update your Tamrik plugin "
                     "or use TFD %s (or above compatible).",
                     version, TFDLibrary::kInterfaceVersion, kRequiredRelease);
  else
    RendererLogError("Incompatible TFD API version (installed: %d, required: %d). Please update to TFD %s or above.",
                     version, TFDLibrary::kInterfaceVersion, kRequiredRelease);
}

bool TFDTranslator::IsEnabled() { return _libraryUsable && AbstractGeometryTranslator::IsEnabled(); }

Int32 TFDTranslator::GetTagNodeEntryId() { return kTfdTagDescriptionId; }

// The tag can switch motion off but cannot switch it on against the base. Without a settings
// container motion stays on, while a container that lacks the entry reads as false.
bool TFDTranslator::IsMotionBlurred() {
  if (!AbstractGeometryTranslator::IsMotionBlurred()) return false;
  const BaseContainer* settings = GetHostObjectData();
  return !settings || settings->GetBool(kTFDTagMotionId, false);
}

OtNode* TFDTranslator::AssignDefaultShader() {
  BaseList2D* element = GetElement();
  // Any value other than 1185 selects smoke, and so does a missing element.
  const bool density =
      element && element->GetDataInstance()->GetInt32(kContainerShadingChannelId) == kContainerShadingDensity;
  const OtString name(density ? "default_tfd_shader_density" : "default_tfd_shader_smoke");
  RenderContext* context = GetRenderContext();
  OtUniverse* universe = context ? context->GetUniverse() : nullptr;
  // An existing shader is returned untouched, so the channel values below are set once, at
  // creation. The two names keep containers with different channel choices from sharing a shader.
  if (OtNode* shared = OxNodeLookUpByName(universe, name)) return shared;
  OtNode* shader = OxNode(universe, OtString(EntryNames::kStandardVolume), name);
  if (!shader) return nullptr;
  OxNodeSetStr(shader, ParamNames::kDensityChannel, OtString(density ? "density" : "smoke"));
  OxNodeSetStr(shader, "emission_mode", OtString("channel"));
  OxNodeSetStr(shader, ParamNames::kEmissionChannel, OtString("fire"));
  return shader;
}

TagTranslatorUtil* TFDTranslator::GetTagTranslatorUtil() { return GetTFDTagTranslatorUtil(); }

// Refreshes the fields that Export reads and ComputeDirtyFlags compares against. If the library
// cannot be reached, the transform and world bounds keep their previous values and the frame
// becomes 0.
void TFDTranslator::UpdateContainerState() {
  auto* container = static_cast<BaseObject*>(GetElement());
  if (!container) return;
  TFDLibrary::GetContainerTransform(container, _voxelTransform, _worldBoundsMin, _worldBoundsMax);
  const Matrix toLocal = InvertMatrixOrCopy(container->GetMg());
  _localBoundsMin = toLocal * _worldBoundsMin;
  _localBoundsMax = toLocal * _worldBoundsMax;
  // The inverse matrix can reverse an axis, so each one is put back in order. For a container at
  // the origin turned 180 degrees about y, world x bounds of -10 and 30 become 10 and -30, then
  // -30 and 10 after the swap.
  for (int axis = 0; axis < 3; ++axis)
    if (_localBoundsMin[axis] > _localBoundsMax[axis]) std::swap(_localBoundsMin[axis], _localBoundsMax[axis]);
  // Storing the frame here is what ends the difference ComputeDirtyFlags looks for; until this
  // runs, the same frame change is found again on each check.
  _cacheFrame = TFDLibrary::GetCacheFrame(container);
  // The record is fetched only under the flag. Between such updates it keeps the last fetched
  // values, which HasShaderSettingsChanged needs as its basis for comparison.
  if (GetUpdateFlags() & kTFDDirtyShaderSettings) TFDLibrary::GetShaderSettings(container, _shaderSettings);
}

void TFDTranslator::PrepareMotionKeys(Int32 keyCount) {
  if (!GetNode() || !GetElement()) return;
  // The container state is read once here for the whole export rather than at each step. Without a
  // node nothing is refreshed, so the stored cache frame stays as it was.
  AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
  UpdateContainerState();
}

void TFDTranslator::ComputeDirtyFlags() {
  auto* container = static_cast<BaseObject*>(GetElement());
  // The -1 for a missing container equals the field's initial value, so that case raises no bit. A
  // first check of a container showing frame 0 does, because 0 differs from -1.
  const Int32 cacheFrame = container ? TFDLibrary::GetCacheFrame(container) : -1;
  if (cacheFrame != _cacheFrame) SetDirtyFlags(GetDirtyFlags() | kTFDDirtyCacheFrame);
  AbstractGeometryTranslator::ComputeDirtyFlags();
  // The flags are read again after the base call so that the data and matrix bits it adds count in
  // the test below.
  Int32 dirty = GetDirtyFlags();
  // The shading is read again only when the container's values changed. An edit of its own
  // settings raises the data bit: testing the matrix bit alone never re-sent an edited shading.
  if ((dirty & (kDirtyData | kDirtyMatrix)) && HasShaderSettingsChanged()) dirty |= kTFDDirtyShaderSettings;
  SetDirtyFlags(dirty);
}

bool TFDTranslator::HasShaderSettingsChanged() {
  auto* container = static_cast<BaseObject*>(GetElement());
  // Starts from the constructor's defaults, which remain when there is no container or the library
  // cannot fill the record.
  TFDShaderSettings fresh;
  if (container) TFDLibrary::GetShaderSettings(container, fresh);
  const TFDShaderSettings& s = _shaderSettings;
  return Differs(fresh.fps, s.fps) || Differs(fresh.cameraStepSize, s.cameraStepSize) ||
         Differs(fresh.shadowStepSize, s.shadowStepSize) || Differs(fresh.interpolation, s.interpolation) ||
         Differs(fresh.objectToWorldScale, s.objectToWorldScale) ||
         TextDiffers(fresh.smokeColorChannelName, s.smokeColorChannelName) ||
         Differs(fresh.smokeColorChannelSmoothing, s.smokeColorChannelSmoothing) ||
         TextDiffers(fresh.smokeColorMapping, s.smokeColorMapping) ||
         TextDiffers(fresh.smokeOpacityChannelName, s.smokeOpacityChannelName) ||
         Differs(fresh.smokeOpacityChannelSmoothing, s.smokeOpacityChannelSmoothing) ||
         Differs(fresh.smokeThickness, s.smokeThickness) || TextDiffers(fresh.smokeColorGradient, s.smokeColorGradient) ||
         Differs(fresh.smokeSubgrid, s.smokeSubgrid) || TextDiffers(fresh.fireColorChannelName, s.fireColorChannelName) ||
         Differs(fresh.fireColorChannelSmoothing, s.fireColorChannelSmoothing) ||
         Differs(fresh.clearSmokeIfAbove, s.clearSmokeIfAbove) || TextDiffers(fresh.fireColorMapping, s.fireColorMapping) ||
         TextDiffers(fresh.fireOpacityChannelName, s.fireOpacityChannelName) ||
         Differs(fresh.fireOpacityChannelSmoothing, s.fireOpacityChannelSmoothing) ||
         Differs(fresh.fireOpacity, s.fireOpacity) || TextDiffers(fresh.fireColorGradient, s.fireColorGradient) ||
         Differs(fresh.fireSubgrid, s.fireSubgrid);
}

// Sends the stored record and does not ask the library, so a changed shading must first have been
// fetched by UpdateContainerState.
void TFDTranslator::ExportShaderSettings(OtNode* node) {
  const TFDShaderSettings& s = _shaderSettings;
  RenderContext* context = GetRenderContext();
  // The time is written only together with the shading, which is one reason a cache-frame change
  // has to send the shading too.
  OxNodeSetFlt(node, "scene_time", static_cast<float>(context ? context->GetRenderTimeSeconds() : 0.0));
  OxNodeSetFlt(node, ParamNames::kFps, static_cast<float>(s.fps));
  OxNodeSetFlt(node, "camera_step_size", static_cast<float>(s.cameraStepSize));
  OxNodeSetFlt(node, "shadow_step_size", static_cast<float>(s.shadowStepSize));
  OxNodeSetInt(node, ParamNames::kInterpolation, s.interpolation);
  OxNodeSetFlt(node, "object_to_world_scale", static_cast<float>(s.objectToWorldScale));

  OxNodeSetStr(node, "smoke_color_channel_name", Text(s.smokeColorChannelName));
  OxNodeSetFlt(node, "smoke_color_channel_smoothing", s.smokeColorChannelSmoothing);
  // One mapping serves colour and opacity.
  OxNodeSetStr(node, "smoke_color_mapping", Text(s.smokeColorMapping));
  OxNodeSetStr(node, "smoke_opacity_mapping", Text(s.smokeColorMapping));
  OxNodeSetStr(node, "smoke_opacity_channel_name", Text(s.smokeOpacityChannelName));
  OxNodeSetFlt(node, "smoke_opacity_channel_smoothing", s.smokeOpacityChannelSmoothing);
  OxNodeSetFlt(node, "smoke_thickness", s.smokeThickness);
  OxNodeSetStr(node, "smoke_color_gradient", Text(s.smokeColorGradient));
  SetSubgrid(node, "smoke", s.smokeSubgrid);

  OxNodeSetStr(node, "fire_color_channel_name", Text(s.fireColorChannelName));
  OxNodeSetFlt(node, "fire_color_channel_smoothing", s.fireColorChannelSmoothing);
  OxNodeSetFlt(node, "clear_smoke_if_above", s.clearSmokeIfAbove);
  OxNodeSetStr(node, "fire_color_mapping", Text(s.fireColorMapping));
  OxNodeSetStr(node, "fire_opacity_mapping", Text(s.fireColorMapping));
  OxNodeSetStr(node, "fire_opacity_channel_name", Text(s.fireOpacityChannelName));
  OxNodeSetFlt(node, "fire_opacity_channel_smoothing", s.fireOpacityChannelSmoothing);
  OxNodeSetFlt(node, "fire_opacity", s.fireOpacity);
  OxNodeSetStr(node, "fire_color_gradient", Text(s.fireColorGradient));
  SetSubgrid(node, "fire", s.fireSubgrid);
}

void TFDTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  auto* container = static_cast<BaseObject*>(GetElement());
  const uint64_t started = OxProfileCounter();
  if (node && container) {
    AbstractGeometryTranslator::Export(step);
    const BaseContainer* settings = GetHostObjectData();
    // Tag parameters go out at every step, while the remaining container data waits for step 0.
    // Without settings a fixed step size of 0.1 is written.
    if (settings)
      ExportEntryParametersTo(GetTranslatorUtil(), node, settings, step);
    else
      OxNodeSetFlt(node, ParamNames::kStepSize, 0.1f);
    if (step == 0) {
      RenderContext* context = GetRenderContext();
      const Float unitScale = context ? context->GetUnitScale() : 1.0;
      OtVector boundsMin, boundsMax;
      // The local bounds are used because the base exports the object's matrix separately; world
      // bounds would have that matrix applied twice.
      ConvertVectorToOx(_localBoundsMin, boundsMin, true, unitScale);
      ConvertVectorToOx(_localBoundsMax, boundsMax, true, unitScale);
      // The z mirror turns the order of the z bounds around.
      if (boundsMin.z > boundsMax.z) std::swap(boundsMin.z, boundsMax.z);
      // At unit scale 1, local z bounds of 2 and 5 are mirrored to -2 and -5, then swapped to -5
      // and -2, so the minimum stays below the maximum.
      OxNodeSetVec(node, ParamNames::kBboxMin, boundsMin.x, boundsMin.y, boundsMin.z);
      OxNodeSetVec(node, ParamNames::kBboxMax, boundsMax.x, boundsMax.y, boundsMax.z);
      OtMatrix worldToVoxel;
      ConvertMatrixToOx(_voxelTransform, worldToVoxel, false, 1.0);
      OxNodeSetMatrix(node, "world_to_voxel", worldToVoxel);
      // The reciprocal of the unit scale: 0.01 gives 100. The voxel matrix above is converted with
      // a scale of 1, so the unit scale reaches the node separately here.
      OxNodeSetFlt(node, "c4d_scale", static_cast<float>(1.0 / unitScale));
      const bool motion = context && context->HasMotionSteps() && IsMotionBlurred();
      // Written when false as well, so a node exported earlier with motion has it switched off.
      OxNodeSetBool(node, ParamNames::kMotionBlur, motion);
      if (motion)
        OxNodeSetFlt(node, ParamNames::kVelocityScale,
                     static_cast<float>(settings ? settings->GetFloat(kTFDTagVelocityScaleId) : 1.0));
      const bool containerUpdate = (GetUpdateFlags() & kTFDDirtyCacheFrame) != 0;
      // Also written when false, which clears a true left on the node by an earlier export.
      OxNodeSetBool(node, "container_update", containerUpdate);
      bool shaderUpdate = (GetUpdateFlags() & kTFDDirtyShaderSettings) != 0;
      bool stopped = false;
      if (containerUpdate) {
        BasePlugin* plugin = FindPlugin(kTurbulenceFdContainerId, PLUGINTYPE_OBJECT);
        // A plug-in that is not registered gives an empty file name, so it ends in the same error
        // branch as one without a path.
        const Filename library = plugin ? plugin->GetFilename() : Filename();
        if (library.GetString().IsEmpty()) {
          RendererLogError("Could not find TFD plugin library");
          stopped = true;
        } else {
          OxNodeSetStr(node, "lib_path", PathToOtString(library.GetString().GetUtf8().c_str()));
          OxNodeSetStr(node, "cache_base_path", FilenameToOtString(Filename(TFDLibrary::GetCacheBasePath(container))));
          // The frame is the one stored by UpdateContainerState, not a fresh query, so it matches
          // the value ComputeDirtyFlags will compare next.
          OxNodeSetInt(node, ParamNames::kFrame, _cacheFrame);
          // A new cache frame sends the shading even when its own bit is clear, bringing
          // "scene_time" up to date with the frame.
          shaderUpdate = true;
        }
      }
      // After a failed library lookup the shading is withheld and "shader_update" keeps its
      // previous value on the node.
      if (!stopped) {
        OxNodeSetBool(node, "shader_update", shaderUpdate);
        if (shaderUpdate) ExportShaderSettings(node);
      }
    }
  }
  // Profiling is recorded only if the counter moved since the start; this also runs when there was
  // no node to export.
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void TFDTranslator::Export(int)", node);
}
