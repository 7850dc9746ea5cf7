// The render settings of the renderer's video post: defaults, conversion of settings stored
// by older versions, and the texts derived from other settings.
#include "plugin/videopost/OstrelRendererSettings.h"

#include "plugin/parameters/OstrelFilterData.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

constexpr Int32 kMultipassRgba = 12;  // multi-pass element kind of the image's RGBA pass
constexpr Int32 kMultipassKind = 1000;
constexpr Int32 kRenderDataMultipassOn = 5202;
constexpr Int32 kRenderDataMultipassSaveOn = 5401;

// Explains the simulation pre-roll switch beside it.
const char* const kMotionNote =
    "Some effects, like hair, particles, etc. are iterative and require executing the simulation from frame 0 when "
    "changing frames during motion blur.\nHowever it is not required if the simulation is cached and this option can "
    "be disabled to save time.";
const char* const kDenoiseNote =
    "In order to run the Ostrel denoiser you need to render images via the Ostrel EXR driver with variance AOVs "
    "enabled.";

// The spelling of the name decides the id, so reading and writing an option must use exactly the
// same text.
Int32 Opt(const char* name) { return OptionsSettingId(name); }

// Returns the node's own container and not a copy, so a write through the pointer changes the
// node. A null node gives null, and callers test for that before they write.
BaseContainer* SettingsOf(GeListNode* node) {
  return node ? static_cast<BaseList2D*>(node)->GetDataInstance() : nullptr;
}

// Stores the scale as a length in metres. When the unit object cannot be allocated, the entry
// keeps whatever it held.
void SetUnitScale(BaseContainer& settings, Int32 id, Float scale) {
  std::unique_ptr<UnitScaleData> unit(UnitScaleData::Alloc());
  if (!unit) return;
  unit->SetUnitScale(scale, DOCUMENT_UNIT_M);
  settings.SetData(id, GeData(CUSTOMDATATYPE_UNITSCALE, *unit));
}

// The first renderer operator object that takes part in rendering, depth first.
BaseObject* FindRenderableOperator(BaseObject* object) {
  // The loop walks the siblings and the recursion the children. An operator that does not take
  // part in rendering is still searched below, so a renderable one under it is found before the
  // next sibling.
  for (; object; object = object->GetNext()) {
    if (object->IsInstanceOf(kOstrelOperatorObjectId) && IsObjectRenderable(object)) return object;
    if (BaseObject* found = FindRenderableOperator(object->GetDown())) return found;
  }
  return nullptr;
}

// Maps the old bucket order numbers 0 to 8 to the new ones: old 2 becomes 1, old 4 becomes 2, old
// 7 becomes 4. Old 1, 3, 5 and 6 all become 3, and so does a number outside the table.
Int32 RenumberBucketScanning(Int32 value) {
  static constexpr Int32 kNew[] = {0, 3, 1, 3, 2, 3, 3, 4, 5};
  return value >= 0 && value < 9 ? kNew[value] : 3;
}

}  // namespace


RaySampleCounts ComputeRaySampleCounts(Int32 cameraSamples, Int32 samples, Int32 depth) {
  RaySampleCounts counts;
  // A depth of zero or less switches the ray type off, so both counts stay 0 whatever the samples
  // are.
  if (depth <= 0) return counts;
  counts.count = cameraSamples * samples * samples;
  // Only the first bounce splits into samples * samples rays; each further level adds one ray per
  // camera sample. With 9 camera samples, 2 samples and depth 3 the count is 9 * 4 = 36 and the
  // maximum 9 * (3 + 4 - 1) = 54.
  counts.maximum = depth == 1 ? counts.count : cameraSamples * (depth + samples * samples - 1);
  return counts;
}

std::string SamplesSummaryText(const BaseContainer& settings) {
  // The value is raised to 1 before it is squared: a stored -3 would otherwise count as 9 camera
  // samples, and a 0 would make every line of the summary 0.
  const Int32 aa = std::max(settings.GetInt32(Opt("AA_samples")), 1);
  const Int32 camera = aa * aa;
  const RaySampleCounts diffuse = ComputeRaySampleCounts(camera, settings.GetInt32(Opt("GI_diffuse_samples")),
                                                         settings.GetInt32(Opt("GI_diffuse_depth")));
  const RaySampleCounts specular = ComputeRaySampleCounts(camera, settings.GetInt32(Opt("GI_specular_samples")),
                                                          settings.GetInt32(Opt("GI_specular_depth")));
  const RaySampleCounts transmission = ComputeRaySampleCounts(
      camera, settings.GetInt32(Opt("GI_transmission_samples")), settings.GetInt32(Opt("GI_transmission_depth")));
  char text[256];
  // Camera rays go into both totals. With AA 3, diffuse samples 2 at depth 1 and the other types
  // at depth 0, the total is 9 + 36 = 45 and so is its maximum.
  std::snprintf(text, sizeof text,
                "Camera (AA) Samples : %i\nDiffuse Samples : %i (max : %i)\nSpecular Samples : %i (max : %i)\n"
                "Transmission Samples : %i (max : %i)\nTotal (no lights) : %i (max : %i)",
                camera, diffuse.count, diffuse.maximum, specular.count, specular.maximum, transmission.count,
                transmission.maximum, camera + diffuse.count + specular.count + transmission.count,
                camera + diffuse.maximum + specular.maximum + transmission.maximum);
  return text;
}

Float GetShutterAngle(const BaseContainer& settings) {
  // Only position 3 reads the start and end values; every other position uses the length alone. A
  // range from -0.25 to 0.25 gives 0.5 * 360 = 180 degrees.
  if (settings.GetInt32(RS_SHUTTER_POSITION) == 3)
    return (settings.GetFloat(RS_SHUTTER_END) - settings.GetFloat(RS_SHUTTER_START)) * 360.0;
  return settings.GetFloat(RS_SHUTTER_LENGTH) * 360.0;
}

void OstrelRenderer::UpdateSamplesSummary(GeListNode* node) {
  // The summary is a stored text that does not follow its inputs, so this has to run again after a
  // sample or depth value changes.
  if (BaseContainer* settings = SettingsOf(node)) settings->SetString(RS_SAMPLES_SUMMARY, String(SamplesSummaryText(*settings).c_str()));
}

void OstrelRenderer::UpdateTileFramesText(GeListNode* node) {
  BaseContainer* settings = SettingsOf(node);
  if (!settings) return;
  // The default 8 columns and 8 rows give "Frames: 64".
  const Int32 frames = settings->GetInt32(RS_TILE_COLUMNS) * settings->GetInt32(RS_TILE_ROWS);
  settings->SetString(RS_TILE_FRAMES, String("Frames: ") + String::IntToString(frames));
}

void OstrelRenderer::UpdateShutterAngleText(GeListNode* node) {
  BaseContainer* settings = SettingsOf(node);
  if (!settings) return;
  char text[64];
  std::snprintf(text, sizeof text, "%0.2f", GetShutterAngle(*settings));
  settings->SetString(RS_SHUTTER_ANGLE, String(text));
}

// Works on the active document's active render data, which need not belong to the node being set
// up. Calling it again is harmless to the pass list, because an RGBA pass that is already there
// ends the search before another is added.
void OstrelRenderer::EnsureRenderDataMultipass() {
  BaseDocument* doc = GetActiveDocument();
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if (!renderData) return;
  BaseContainer* data = renderData->GetDataInstance();
  // Both switches are forced on at each call, even when the pass already exists.
  data->SetBool(kRenderDataMultipassOn, true);
  data->SetBool(kRenderDataMultipassSaveOn, true);
  for (MultipassObject* pass = renderData->GetFirstMultipass(); pass; pass = pass->GetNext())
    if (pass->GetDataInstance()->GetInt32(kMultipassKind) == kMultipassRgba) return;
  auto* pass = static_cast<MultipassObject*>(BaseList2D::Alloc(Zmultipass));
  if (!pass) return;
  pass->GetDataInstance()->SetInt32(kMultipassKind, kMultipassRgba);
  // From here the pass belongs to the render data, so it is not freed here. The null predecessor
  // puts it at the head of the list.
  renderData->InsertMultipass(pass, nullptr);
}

Bool OstrelRenderer::Init(GeListNode* node, Bool) {
  // State left from an earlier render is dropped first, so a node that is initialised again starts
  // with no denoise paths, stereo cameras, alpha buffer or overrides.
  denoisePaths_ = DenoisePathState();
  stereoEye_ = RenderContext::kNoEye;
  stereoCameraCount_ = 0;
  alphaBufferId_ = 0;
  renderOverrides_.reset();
  // A copy runs the same steps: the host then copies the original's settings over the defaults.
  EnsureRenderDataMultipass();
  // The manager is tied to this node before the defaults are written. The cast relies on the host
  // calling this for video post nodes only.
  colorManager_.SetRenderSettings(static_cast<BaseVideoPost*>(node));
  return SetDefaultSettings(node);
}

namespace {

// The benchmark, the pixel filter, sampling and texture switches.
void SetSamplingDefaults(BaseContainer& c) {
  c.SetBool(RS_BENCHMARK, false);
  c.SetInt32(RS_BENCHMARK_ITERATIONS, 5);
  c.SetFilename(RS_BENCHMARK_LOG, Filename(String("tamrik_render_stat.log")));
  {
    // The pixel filter is a custom data value and not a plain number, so its default is built as
    // an object and stored whole.
    OstrelFilterData filter;
    filter.SetFilterType(kGaussianFilterId);
    c.SetData(RS_PIXEL_FILTER, GeData(kOstrelFilterDataType, filter));
  }
  c.SetBool(RS_USE_SSS_SAMPLES, true);
  c.SetBool(RS_USE_SAMPLE_CLAMPS, false);
  c.SetBool(RS_KEEP_SEED, false);
  c.SetBool(RS_TEXTURE_AUTOTILE, false);
  // ConvertStoredSettings writes only 0, 1 or 2 to this entry, so settings converted from an older
  // level do not end up with this default.
  c.SetInt32(RS_TEXTURE_MODE, 3);
}

// Motion blur and the shutter.
void SetMotionDefaults(BaseContainer& c) {
  c.SetBool(RS_MOTION_BLUR, false);
  c.SetBool(RS_UNREAD_1201, true);
  c.SetBool(RS_CAMERA_MOTION, true);
  c.SetBool(RS_TRANSFORM_MOTION, true);
  c.SetBool(RS_DEFORM_MOTION, true);
  c.SetBool(RS_UNREAD_1205, true);
  c.SetInt32(RS_UNREAD_1206, 0);
  c.SetFloat(RS_SHUTTER_LENGTH, 0.5);
  c.SetFloat(RS_UNREAD_1208, 0.0);
  c.SetFloat(RS_UNREAD_1209, 0.5);
  c.SetInt32(RS_MOTION_KEYS, 3);
  c.SetInt32(RS_SHUTTER_POSITION, 1);
  // The default custom range is as long as the default shutter length, 0.25 - (-0.25) = 0.5, so
  // the angle stays at 180 degrees when only the position is switched to the custom range.
  c.SetFloat(RS_SHUTTER_START, -0.25);
  c.SetFloat(RS_SHUTTER_END, 0.25);
  c.SetBool(RS_SIMULATION_PRE_ROLL, true);
  c.SetString(RS_MOTION_NOTE, String(kMotionNote));
}

// The object mask and its sequence; the light samples switch.
void SetMaskDefaults(BaseContainer& c) {
  c.SetBool(RS_MASK, false);
  c.SetInt32(RS_MASK_SOURCE, 0);
  c.SetInt32(RS_MASK_BACKGROUND, 0);
  c.SetFilename(RS_MASK_BACKGROUND_FILE, Filename());
  // For older settings the conversion turns this on when the background file name contains a frame
  // pattern.
  c.SetBool(RS_MASK_SEQUENCE, false);
  c.SetInt32(RS_MASK_SEQUENCE_FIRST, 0);
  c.SetInt32(RS_MASK_SEQUENCE_LAST, 1000);
  c.SetInt32(RS_MASK_SEQUENCE_STEP, 1);
  c.SetInt32(RS_MASK_SEQUENCE_OFFSET, 0);
  c.SetInt32(RS_MASK_SEQUENCE_AFTER, 0);
  c.SetString(RS_MASK_BACKGROUND_COLOR_SPACE, String(kColorSpaceAuto));
  c.SetBool(RS_MASK_CHILDREN, true);
  c.SetBool(RS_MASK_INSTANCES, false);
  c.SetBool(RS_USE_LIGHT_SAMPLES, false);
}

// Threads, the interactive render's passes and buckets, the scene scale, devices.
void SetThreadDefaults(BaseContainer& c) {
  c.SetBool(RS_AUTOMATIC_THREADS, true);
  c.SetBool(RS_IPR_PROGRESSIVE, true);
  c.SetInt32(RS_IPR_FIRST_PASS, -3);
  c.SetInt32(RS_BUCKET_MARKS, 1);
  // This factor and the unit scale below describe the same default: the conversion computes (1 /
  // 0.01) * 0.01 = 1 metre from it. Change them together.
  c.SetFloat(RS_SCENE_SCALE_FACTOR, 0.01);
  SetUnitScale(c, RS_SCENE_SCALE, 1.0);
  c.SetBool(RS_IPR_BUCKET_SIZE_ON, false);
  c.SetInt32(RS_IPR_BUCKET_SIZE, 64);
  c.SetBool(RS_SELECT_DEVICES, false);
  c.SetBool(RS_UNREAD_3001, true);
  c.SetString(RS_UNREAD_3500, String());
}

// The denoiser's files, frames and settings.
void SetDenoiseDefaults(BaseContainer& c) {
  c.SetFilename(RS_DENOISE_INPUT, Filename());
  c.SetFilename(RS_DENOISE_OUTPUT, Filename());
  c.SetInt32(RS_DENOISE_FIRST, 0);
  c.SetInt32(RS_DENOISE_LAST, 0);
  c.SetInt32(RS_DENOISE_TEMPORAL, 0);
  c.SetFloat(RS_DENOISE_VARIANCE, 0.5);
  c.SetInt32(RS_DENOISE_SEARCH_RADIUS, 9);
  c.SetInt32(RS_DENOISE_PATCH_RADIUS, 3);
  c.SetString(RS_DENOISE_LIGHT_AOVS, String());
  c.SetInt32(RS_DENOISE_FRAME_MODE, 0);
  c.SetString(RS_DENOISE_NOTE, String(kDenoiseNote));
  c.SetBool(RS_DENOISE_ALL_THREADS, true);
  c.SetInt32(RS_DENOISE_THREADS, 0);
  c.SetString(RS_DENOISE_FEATURE_AOVS, String());
}

// Logs, statistics and the profile.
void SetLogDefaults(BaseContainer& c) {
  c.SetInt32(RS_LOG_VERBOSITY, 1);
  c.SetBool(RS_LOG_TO_CONSOLE, true);
  c.SetBool(RS_LOG_TO_FILE, false);
  c.SetFilename(RS_LOG_FILE, Filename(String("ostrel.log")));
  c.SetInt32(RS_MAX_WARNINGS, 5);
  c.SetBool(RS_STATS, false);
  c.SetFilename(RS_STATS_FILE, Filename(String("ostrel_stats.json")));
  c.SetInt32(RS_STATS_MODE, 0);
  c.SetBool(RS_PROFILE, false);
  c.SetFilename(RS_PROFILE_FILE, Filename(String("ostrel_profile.json")));
}

// User attributes and debug shading.
void SetDebugDefaults(BaseContainer& c) {
  c.SetString(RS_USER_ATTRIBUTES, String());
  c.SetInt32(RS_DEBUG_MODE, 0);
  c.SetString(RS_DEBUG_LABEL, String());
  c.SetInt32(RS_DEBUG_PRESET, 0);
}

// The defaults of the "options" entry and of every colour manager beside the default one, the
// colour manager chosen and its views, and the colour preferences.
void SetEntryDefaults(GeListNode* node, BaseContainer& c) {
  auto* node2d = static_cast<BaseList2D*>(node);
  // Fills in all the entry's defaults at once, so it has to come before the single values below;
  // run later, it could put its own values back over them.
  SharedTranslatorUtil()->SetObjectDefaults(node2d, EntryNames::kOptions);
  // The AOV shaders are kept as an in/exclude list, not as the entry's node array.
  c.SetData(Opt(ParamNames::kAovShaders), GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, DEFAULTVALUE));
  c.SetInt32(kColorManagerKindId, EntryIds::kColorManagerDefault);
  C4DOxColorManagers::GetInstance(true)->ForEach([&](const NodeEntryInfo* info) {
    // Every named manager beside the default kinds gets its defaults, though only one is chosen,
    // so switching to another finds its values in place.
    if (!info->name.empty() && !IsDefaultColorManagerKind(info->id))
      SharedTranslatorUtil()->SetObjectDefaults(node2d, info->name.c_str());
  });
  // Set after the loop, so that no manager's defaults can replace these values.
  c.SetString(kOcioRenderingSpaceId, String());
  c.SetString(kDisplayViewId, String("ACES 1.0 SDR-video (sRGB)"));
  c.SetBool(kApplyDisplayViewId, true);
  c.SetString(kAlternateViewId, String("Un-tone-mapped (sRGB)"));
  // Comes last so that the user's colour preferences win over the fixed defaults above.
  ApplyColorPreferencesToSettings(&c);
}

// The GPU devices, every one chosen, their texts and the release notice.
void SetDeviceDefaults(BaseContainer& c) {
  const auto& devices = GpuDeviceList::Get().GetDevices();
  // A device's id is its position in the list added to the first id, so the third device is at
  // RS_FIRST_DEVICE + 2. The ids after the first must stay free for as many devices as a machine
  // may have.
  for (std::size_t i = 0; i < devices.size(); ++i) c.SetBool(RS_FIRST_DEVICE + static_cast<Int32>(i), true);
  c.SetString(RS_NO_DEVICES, String("No GPU devices are available"));
  c.SetString(RS_DEVICES_LABEL, String("Devices:"));
  // The release notice starts empty: the background check clears it when it ends, and that
  // must not be what first adds the value to a document. Left out, a save held it or not by
  // when the network answered: a document saved, loaded and saved again came out different.
  c.SetString(RS_RELEASE_NOTICE, String());
}

}  // namespace

Bool OstrelRenderer::SetDefaultSettings(GeListNode* node) {
  BaseContainer* c = SettingsOf(node);
  // A node without settings is not treated as a failure; Init passes this result on to the host.
  if (!c) return true;
  SetSamplingDefaults(*c);
  SetMotionDefaults(*c);
  c->SetBool(RS_TILED, false);
  c->SetInt32(RS_TILE_COLUMNS, 8);
  c->SetInt32(RS_TILE_ROWS, 8);
  // Reads the columns and rows just written, so it cannot move above them.
  UpdateTileFramesText(node);
  SetMaskDefaults(*c);
  SetThreadDefaults(*c);
  SetDenoiseDefaults(*c);
  SetLogDefaults(*c);
  SetDebugDefaults(*c);
  SetEntryDefaults(node, *c);
  SetDeviceDefaults(*c);
  // The derived texts come last: the summary needs the sample options that SetEntryDefaults
  // writes, and the angle needs the shutter values from SetMotionDefaults.
  UpdateSamplesSummary(node);
  UpdateShutterAngleText(node);
  return true;
}

void OstrelRenderer::ApplyColorManagerSpaces(GeListNode* node) {
  BaseContainer* c = SettingsOf(node);
  if (!c) return;
  const Int32 kind = c->GetInt32(kColorManagerKindId);
  auto writeIfSet = [c](Int32 id, const std::string& value) {
    if (!value.empty()) c->SetString(id, String(value.c_str()));
  };
  if (IsOcioColorManagerKind(kind)) {
    // All three names are emptied before the manager is asked. A space it does not name then stays
    // empty and does not keep the name from an earlier choice.
    for (Int32 id : {kOcioNarrowSpaceId, kOcioRenderingSpaceId, kOcioLinearSpaceId}) c->SetString(id, String());
    writeIfSet(kOcioNarrowSpaceId, colorManager_.GetNarrowSpace());
    writeIfSet(kOcioRenderingSpaceId, colorManager_.GetRenderingSpace());
    writeIfSet(kOcioLinearSpaceId, colorManager_.GetLinearSpace());
  }
  // Unlike the spaces, the views are not emptied first, so an empty answer leaves the stored view
  // as it was.
  if (IsNonHostColorManagerKind(kind)) {
    writeIfSet(kDisplayViewId, colorManager_.GetDisplayView());
    writeIfSet(kAlternateViewId, colorManager_.GetAlternateView());
  }
}

// Brings settings from an older level up to date. The steps are separate tests and not
// alternatives, so old settings pass through every step from their own level onwards: level
// 1000100 skips the first two and starts at 1000101. Later steps read what earlier ones wrote, so
// their order matters and a new step belongs at the end.
void OstrelRenderer::ConvertStoredSettings(GeListNode* node, Int32 level) {
  BaseContainer* c = SettingsOf(node);
  if (!c) return;
  // Overwrites the target without looking at it, and a source that was never stored reads as 0.
  // The old entry is left in place.
  auto copyInt = [c](const char* to, const char* from) { c->SetInt32(Opt(to), c->GetInt32(Opt(from))); };
  if (level <= 1000012) {
    copyInt("GI_sss_samples", "sss_bssrdf_samples");
    copyInt("GI_volume_samples", "volume_indirect_samples");
  }
  if (level <= 1000099) {
    copyInt("GI_specular_depth", "GI_glossy_depth");
    copyInt("GI_transmission_depth", "GI_refraction_depth");
    copyInt("GI_specular_samples", "GI_glossy_samples");
    copyInt("GI_transmission_samples", "GI_refraction_samples");
    // This must run once only, because the new numbers overlap the old: old 2 becomes 1, and a
    // second pass would turn that 1 into 3. The level test ensures it.
    c->SetInt32(Opt("bucket_scanning"), RenumberBucketScanning(c->GetInt32(Opt("bucket_scanning"))));
  }
  if (level <= 1000101) c->SetString(Opt("plugin_searchpath"), c->GetString(Opt("shader_searchpath")));
  // Where no glossy blur was stored, the new entry gets 1.0 and not 0.
  if (level <= 1000103) c->SetFloat(Opt("indirect_specular_blur"), c->GetFloat(Opt("indirect_glossy_blur"), 1.0));
  if (level <= 1000108) c->SetBool(RS_LEGACY_TX_AUTO, false);
  if (level <= 1000123) {
    Float factor = c->GetFloat(RS_SCENE_SCALE_FACTOR, 0.01);
    // A stored zero would divide by zero below, so it counts as the default.
    if (factor == 0.0) factor = 0.01;
    // The old factor is inverted and scaled to metres: 0.01 gives 1 metre, 0.1 gives 0.1 and 1
    // gives 0.01.
    SetUnitScale(*c, RS_SCENE_SCALE, (1.0 / factor) * 0.01);
  }
  if (level <= 1000124) {
    // An entry that is absent has type 0. Only then is the old value copied, so a value already
    // stored under the new name is kept, unlike in the copies above.
    if (!c->GetType(Opt("gpu_default_names"))) c->SetString(Opt("gpu_default_names"), c->GetString(Opt("default_gpu_names")));
    if (!c->GetType(Opt("gpu_default_min_memory_MB")))
      c->SetInt32(Opt("gpu_default_min_memory_MB"), c->GetInt32(Opt("default_gpu_min_memory_MB")));
  }
  if (level <= 1000129) c->SetBool(RS_SELECT_DEVICES, false);
  if (level <= 1000131) {
    BaseDocument* doc = node->GetDocument();
    // Only the first operator found is linked. Without a document or a renderable operator the
    // link stays as it is.
    if (BaseObject* op = doc ? FindRenderableOperator(doc->GetFirstObject()) : nullptr) c->SetLink(Opt("operator"), op);
  }
  if (level <= 1000132) {
    // The value moves to the new switch and the old one is then turned off; in the other order it
    // would be lost.
    c->SetBool(Opt("ignore_motion"), c->GetBool(Opt("ignore_motion_blur")));
    c->SetBool(Opt("ignore_motion_blur"), false);
  }
  // Three choices come from two old switches, and the automatic one wins when both are on.
  // Settings of level 1000108 or below had it turned off earlier in this function, so they get 1
  // or 0.
  if (level <= 1000141)
    c->SetInt32(RS_TEXTURE_MODE, c->GetBool(RS_LEGACY_TX_AUTO) ? 2 : c->GetBool(RS_LEGACY_TX_MANUAL) ? 1 : 0);
  if (level <= 1000145 && HasFramePattern(StringToStdString(c->GetFilename(RS_MASK_BACKGROUND_FILE).GetString())))
    c->SetBool(RS_MASK_SEQUENCE, true);
  // An intermediate value: any level that gets here also reaches the 1000152 step, which replaces
  // this name with the manager's own view.
  if (level <= 1000147) c->SetString(kDisplayViewId, String("C4D display"));
  if (level <= 1000149) c->SetBool(RS_SIMULATION_PRE_ROLL, true);
  if (level <= 1000150) {
    if (c->GetString(kDisplayViewId) == String("<disabled>")) c->SetString(kDisplayViewId, String("C4D display"));
    if (IsOcioColorManagerKind(c->GetInt32(kColorManagerKindId))) {
      // A local manager answers for this node's settings, so the conversion leaves the state of
      // colorManager_ alone.
      OstrelColorManager temporary;
      temporary.SetRenderSettings(static_cast<BaseVideoPost*>(node));
      const std::string space = temporary.GetRenderingSpace();
      if (!space.empty()) c->SetString(kOcioRenderingSpaceId, String(space.c_str()));
    }
  }
  if (level <= 1000152) {
    if (c->GetString(kDisplayViewId) == String("C4D display")) {
      // The old name is removed before the manager is asked, so it cannot be taken for one of the
      // manager's views. If no view comes back, the entry stays empty.
      c->SetString(kDisplayViewId, String());
      OstrelColorManager temporary;
      temporary.SetRenderSettings(static_cast<BaseVideoPost*>(node));
      const std::string view = temporary.GetDisplayView();
      if (!view.empty()) c->SetString(kDisplayViewId, String(view.c_str()));
      // Settings that left the display to the host keep the view unapplied; those that named a
      // view of their own get it applied in the other branch.
      c->SetBool(kApplyDisplayViewId, false);
    } else {
      c->SetBool(kApplyDisplayViewId, true);
    }
  }
  if (level <= kTextOverlayAndDenoiserLevel) c->SetBool(RS_DEFAULT_DENOISER_DONE, true);
}

// The node's container is converted before the base class reads its part, and only the base class
// decides whether reading succeeded.
Bool OstrelRenderer::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  colorManager_.SetRenderSettings(static_cast<BaseVideoPost*>(node));
  ConvertStoredSettings(node, level);
  return VideoPostData::Read(node, hf, level);
}
