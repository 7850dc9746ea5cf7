// The render settings' description (the video post's own resource, the renderer "options"
// parameters, the chosen colour manager's parameters, GPU devices, items shown or labelled
// from the current values) and which items are enabled.
#include <cstdio>
#include <memory>
#include <string>

#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/dialog/LatestReleaseInfo.h"
#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/DescriptionNames.h"
#include "plugin/util/ids/PluginVersion.h"

namespace {

constexpr Int32 kDescriptionEditable = 26;
constexpr Int32 kDescriptionAnimate = 10;

// A Description must go back through Description::Free, not delete. With this deleter the smart
// pointer does so on every early return as well.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};
using DescriptionPtr = std::unique_ptr<Description, DescriptionDeleter>;

// An id that the description does not contain is ignored, so callers can set or hide items without
// testing for them first.
void SetItem(Description* description, Int32 id, Int32 setting, const GeData& value) {
  if (BaseContainer* item = description->GetParameterI(DescID(id))) item->SetData(setting, value);
}
void Hide(Description* description, Int32 id, bool hidden) { SetItem(description, id, DESC_HIDE, GeData(hidden)); }

// False for the legacy kind, and for the host's kind on hosts that own the display views.
bool ShowsViewTransform(Int32 kind) {
  if (kind == EntryIds::kColorManagerBuiltin) return false;
  return !(kind == EntryIds::kColorManagerC4d && IsHost2024OrLater());
}

// An unknown mode gives an empty word, which leaves the brackets empty in the menu entry built
// from it.
std::string TxModeWord(Int32 mode) {
  switch (mode) {
    case 0: return "none";
    case 1: return "manual";
    case 2: return "auto";
    default: return "";
  }
}

std::string DeviceLabel(const GpuDeviceList::Device& device) {
  char memory[32];
  // Sizes below 1024 MB are shown in MB; larger ones are divided as whole numbers and lose the
  // remainder, so 1023 gives "1023MB" and 1536 gives "1GB".
  if (device.memoryMB < 1024) std::snprintf(memory, sizeof memory, "%uMB", static_cast<unsigned>(device.memoryMB));
  else std::snprintf(memory, sizeof memory, "%uGB", static_cast<unsigned>(device.memoryMB / 1024));
  char label[256];
  // A long device name is cut to fit the buffer, and the free memory at the end of the label is
  // lost first.
  std::snprintf(label, sizeof label, "%s %s (Free: %u MB)", device.name.c_str(), memory,
                static_cast<unsigned>(GetGpuFreeMemoryMB(device)));
  return label;
}

// The entry's parameters are first built in a description of their own and then copied over one by
// one, because the copy is where each gets RS_COLOR_MANAGER_GROUP as its parent. A kind without a
// registered entry adds nothing.
void AddColorManagerParameters(BaseList2D* node, Description* description, Int32 kind) {
  NodeEntryInfo* info = C4DOxColorManagers::GetInstance(true)->Find(kind);
  if (!info) return;
  DescriptionPtr layout(Description::Alloc());
  const Int32 layoutId = info->GetDescriptionId();
  // A layout that cannot be loaded is only logged; the build below is still attempted.
  if (!layout || layoutId <= 0 || !layout->LoadDescription(layoutId))
    LogError("Failed to load description resource of %s", info->name.c_str());
  DescriptionPtr built(Description::Alloc());
  if (!built) return;
  SharedTranslatorUtil()->BuildEntryDescription(node, layout.get(), built.get(), info->name.c_str());
  void* handle = built->BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id;
  DescID group;
  // Each parameter keeps its id and settings, so it goes on reading and writing the same stored
  // value; only its place in the dialog changes.
  while (built->GetNext(handle, &settings, id, group))
    if (settings) description->SetParameter(id, *settings, DescID(RS_COLOR_MANAGER_GROUP));
  // The handle from BrowseInit has to be released once the loop is done.
  built->BrowseFree(handle);
}

// Adds one switch per device, or a single text line when the list is empty, so that the group is
// not left bare.
void AddDevices(Description* description) {
  const auto& devices = GpuDeviceList::Get().GetDevices();
  if (devices.empty()) {
    BaseContainer text = GetCustomDataTypeDefault(DTYPE_STATICTEXT);
    text.SetString(DESC_NAME, String());
    description->SetParameter(DescID(DescLevel(RS_NO_DEVICES, DTYPE_STATICTEXT, 0)), text, DescID(RS_DEVICES_GROUP));
    return;
  }
  for (std::size_t i = 0; i < devices.size(); ++i) {
    BaseContainer item = GetCustomDataTypeDefault(DTYPE_BOOL);
    item.SetString(DESC_NAME, String(DeviceLabel(devices[i]).c_str()));
    item.SetBool(kDescriptionAnimate, false);
    // The id follows from the position in the list: the third device uses RS_FIRST_DEVICE + 2. A
    // stored switch therefore belongs to the position, not to a particular device. GetDEnabling
    // relies on these ids starting at RS_FIRST_DEVICE.
    description->SetParameter(DescID(DescLevel(RS_FIRST_DEVICE + static_cast<Int32>(i), DTYPE_BOOL, 0)), item,
                              DescID(RS_DEVICES_GROUP));
  }
}

// Shows the notice only for an online version newer than both this plug-in and the version stored
// in the preferences.
void UpdateReleaseNotice(Description* description, BaseContainer& c) {
  if (!description->GetParameterI(DescID(RS_RELEASE_NOTICE_GROUP))) return;
  // Hidden first, so that each early return below leaves the notice out of sight.
  Hide(description, RS_RELEASE_NOTICE_GROUP, true);
  LatestReleaseInfo& release = LatestReleaseInfo::GetInstance();
  std::string version;
  if (!release.GetVersion(version)) return;
  // No version is known yet, so a check is started and this call ends without a notice; a later
  // description call can find the result.
  if (version.empty()) {
    release.StartCheck();
    return;
  }
  const BaseContainer* preferences = GetOstrelPreferences();
  const std::string known = preferences ? StringToStdString(preferences->GetString(POSTREL_RELEASE_VERSION)) : "";
  // Only plain version texts take part (the text comes off the network).
  if (!IsPlainVersionText(version) || CompareVersions(version, kTamrikVersion) <= 0) return;
  // With 4.3 stored in the preferences, an online 4.3 stays hidden and a 4.4 is shown.
  if (!known.empty() && CompareVersions(version, known) <= 0) return;
  c.SetString(RS_RELEASE_NOTICE, String(("New version is available online: " + version).c_str()));
  Hide(description, RS_RELEASE_NOTICE_GROUP, false);
}

}  // namespace

// Builds the dialog in layers: the video post's own resource, then the "options" parameters, then
// the parts that depend on current values. The order matters, since the later steps look up items
// which the earlier ones have put in. It fails only if there is no node or description, or if one
// of the two resources cannot be loaded.
Bool OstrelRenderer::GetDDescription(const GeListNode* constNode, Description* description,
                                     DESCFLAGS_DESC& flags) const {
  // The description also writes the notice texts into the settings.
  auto* node = const_cast<BaseList2D*>(static_cast<const BaseList2D*>(constNode));
  if (!node || !description || !description->LoadDescription(node->GetType())) return false;
  DescriptionPtr options(Description::Alloc());
  if (!options || !options->LoadDescription(ParamIdHash(DescriptionNames::kOptions))) return false;
  // The options resource serves only as the layout for this step; its parameters are written into
  // the main description, so it can be freed right afterwards.
  SharedTranslatorUtil()->BuildEntryDescription(node, options.get(), description, "options");
  options.reset();

  BaseContainer& c = *node->GetDataInstance();
  const Int32 kind = c.GetInt32(kColorManagerKindId);
  // Everything about colour management hangs on this item; if the loaded description lacks it, the
  // whole block is skipped.
  if (BaseContainer* kindItem = description->GetParameterI(DescID(kColorManagerKindId))) {
    BaseContainer choices;
    C4DOxColorManagers::GetInstance(true)->FillChoiceList(&choices);
    // The menu is filled from the registered colour managers on each call, replacing whatever
    // choices the resource held.
    kindItem->SetContainer(DESC_CYCLE, choices);
    if (description->GetParameterI(DescID(RS_COLOR_MANAGER_GROUP)) && !IsPlainColorManagerKind(kind))
      AddColorManagerParameters(node, description, kind);
    // The notice appears only while the default kind is chosen and the environment names a
    // configuration; its two texts are refreshed at the same time.
    if (IsDefaultColorManagerKind(kind) && HasOcioEnvironmentConfig()) {
      Hide(description, RS_OCIO_NOTICE_GROUP, false);
      c.SetString(RS_OCIO_NOTICE, String("Using OCIO configuration file from the OCIO environment variable"));
      c.SetString(RS_OCIO_PATH, *GetOcioEnvironmentConfig());
    } else {
      Hide(description, RS_OCIO_NOTICE_GROUP, true);
    }
    Hide(description, kDisplayViewId, !IsNonHostColorManagerKind(kind));
    Hide(description, kAlternateViewId, !IsNonHostColorManagerKind(kind));
    Hide(description, RS_VIEW_TRANSFORM, !ShowsViewTransform(kind));
  }

  const Int32 shaderOverride = OptionsSettingId("shader_override");
  if (description->GetParameterI(DescID(shaderOverride)) && description->GetParameterI(DescID(RS_DEBUG_LABEL))) {
    const Int32 mode = c.GetInt32(RS_DEBUG_MODE);
    // Mode 0 shows the shader override, mode 1 shows the label in its place, and any other mode
    // hides both.
    Hide(description, shaderOverride, mode != 0);
    Hide(description, RS_DEBUG_LABEL, mode != 1);
    SetItem(description, RS_DEBUG_LABEL, kDescriptionEditable, GeData(false));
  }

  if (BaseContainer* txItem = description->GetParameterI(DescID(RS_TEXTURE_MODE))) {
    const BaseContainer* preferences = GetOstrelPreferences();
    BaseContainer* choices = txItem->GetContainerInstance(DESC_CYCLE);
    if (choices && preferences) {
      const std::string word = TxModeWord(preferences->GetInt32(POSTREL_TX_MODE, POSTREL_TX_MODE_AUTO));
      // Entry 3 defers to the preferences, so its text names what they currently hold, for example
      // "use preferences (auto)".
      choices->SetString(3, String(("use preferences (" + word + ")").c_str()));
    }
    Hide(description, RS_TEXTURE_MANAGER, GetTxMode(&c) != POSTREL_TX_MODE_MANUAL);
  }

  // The devices are added at run time because their number and names depend on the machine.
  if (description->GetParameterI(DescID(RS_DEVICES_GROUP))) AddDevices(description);
  Hide(description, RS_MASK_OBJECTS, c.GetInt32(RS_MASK_SOURCE) != 3);
  const Int32 background = c.GetInt32(RS_MASK_BACKGROUND);
  Hide(description, RS_MASK_BACKGROUND_FILE, background != 1);
  Hide(description, RS_MASK_BACKGROUND_FILE_GROUP, background != 1);
  // Background 1 shows the file, its group and the colour space; 2 shows the colour space alone;
  // other values hide all three.
  Hide(description, RS_MASK_BACKGROUND_COLOR_SPACE, background != 1 && background != 2);
  Hide(description, RS_HIDDEN_4004, true);
  UpdateReleaseNotice(description, c);

  // Tells the host that the description is already loaded; set before the base class takes over.
  flags = flags | DESCFLAGS_DESC_LOADED;
  return VideoPostData::GetDDescription(constNode, description, flags);
}

// Fills the cached answers that GetDEnabling needs for the denoise items. The file tests touch the
// disk, and enabling is asked item by item, so the results are kept until the cache is marked
// invalid. The cache is mutable, which lets this const method write it.
void OstrelRenderer::UpdateDenoisePathState(const GeListNode* constNode) const {
  auto* node = const_cast<BaseList2D*>(static_cast<const BaseList2D*>(constNode));
  const BaseContainer& c = *node->GetDataInstance();
  denoisePaths_.framePattern = HasFramePattern(StringToStdString(c.GetFilename(RS_DENOISE_INPUT).GetString()));
  const Filename output = c.GetFilename(RS_DENOISE_OUTPUT);
  const Filename folder = output.GetDirectory();
  // An empty folder is ruled out before the disk is asked; true makes the test look for a
  // directory, not a file.
  denoisePaths_.outputFolder = !folder.GetString().IsEmpty() && GeFExist(folder, true);
  // Stays false when the document has no path resolver.
  denoisePaths_.outputFile = false;
  if (auto resolver = ActivePathResolver::Get(node->GetDocument())) {
    PathResolveOptions options = PathResolveOptions::TexturePreview();
    options.substituteFrame = true;
    options.useExplicitFrame = true;
    // The output path is resolved for the first denoise frame only: with 10 there, the image of
    // frame 10 decides, and later images are not looked at.
    options.frame = c.GetInt32(RS_DENOISE_FIRST);
    const Filename resolved = resolver->ResolveFilename(output, options);
    denoisePaths_.outputFile = !resolved.GetString().IsEmpty() && GeFExist(resolved, false);
  }
  // Set last, once all three answers are in place.
  denoisePaths_.valid = true;
}

// Rules are tried in turn: fixed ids in the switch, the motion and device id ranges, then the
// table of renderer options found by name. The first match decides, and an item without a rule
// goes to the base class.
Bool OstrelRenderer::GetDEnabling(const GeListNode* constNode, const DescID& id, const GeData& data,
                                  DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc) const {
  const auto* node = static_cast<const BaseList2D*>(constNode);
  if (!node || id.GetDepth() == 0) return VideoPostData::GetDEnabling(constNode, id, data, flags, itemdesc);
  const BaseContainer& c = *node->GetDataInstance();
  auto on = [&c](Int32 setting) { return c.GetBool(setting); };
  auto opt = [&c](const char* name) { return c.GetBool(OptionsSettingId(name)); };
  // The path state is worked out only when a denoise item asks for it, so other items never cause
  // file access.
  auto paths = [&]() -> const DenoisePathState& {
    if (!denoisePaths_.valid) UpdateDenoisePathState(constNode);
    return denoisePaths_;
  };
  const bool gpu = c.GetInt32(OptionsSettingId("render_device")) == 1;
  const Int32 item = id[0].id;
  const Int32 maskSource = c.GetInt32(RS_MASK_SOURCE);
  const Int32 shutter = c.GetInt32(RS_SHUTTER_POSITION);
  switch (item) {
    case RS_TEXTURE_AUTOTILE: return opt("texture_accept_untiled");
    case RS_TILE_COLUMNS:
    case RS_TILE_ROWS:
    case RS_TILE_FRAMES:
    case RS_TILE_FRAME_RANGE:
    case RS_IMAGE_DISTRIBUTION: return on(RS_TILED);
    case RS_MASK_SOURCE:
    case RS_MASK_BACKGROUND:
    case RS_MASK_OBJECTS:
    case RS_MASK_BACKGROUND_FILE:
    case RS_MASK_BACKGROUND_COLOR_SPACE: return on(RS_MASK);
    // Narrower than the mask items above: besides the mask being on, the source must be 0 or 2.
    // The instances item accepts 3 as well.
    case RS_MASK_CHILDREN: return on(RS_MASK) && (maskSource == 0 || maskSource == 2);
    case RS_MASK_INSTANCES: return on(RS_MASK) && (maskSource == 0 || maskSource == 2 || maskSource == 3);
    case RS_MASK_SEQUENCE_FIRST:
    case RS_MASK_SEQUENCE_LAST:
    case RS_MASK_SEQUENCE_STEP:
    case RS_MASK_SEQUENCE_OFFSET:
    case RS_MASK_SEQUENCE_AFTER: return on(RS_MASK_SEQUENCE);
    // Position 3 swaps the controls: start and end become editable and the length is locked, so
    // the two ways of setting the shutter are never open together.
    case RS_SHUTTER_LENGTH: return on(RS_MOTION_BLUR) && shutter != 3;
    case RS_SHUTTER_START:
    case RS_SHUTTER_END: return on(RS_MOTION_BLUR) && shutter == 3;
    case RS_IPR_FIRST_PASS: return on(RS_IPR_PROGRESSIVE);
    case RS_BUCKET_MARKS: return !IsGpuRenderDevice(&c);
    case RS_IPR_BUCKET_SIZE: return on(RS_IPR_BUCKET_SIZE_ON);
    case RS_LOG_FILE: return on(RS_LOG_TO_FILE);
    case RS_STATS_FILE:
    case RS_STATS_MODE: return on(RS_STATS);
    case RS_PROFILE_FILE: return on(RS_PROFILE);
    case RS_DENOISE_TEMPORAL:
    case RS_DENOISE_FRAME_MODE: return paths().framePattern;
    // The first frame counts in modes 1 and 2, the last frame in mode 2 only, and both need a
    // frame pattern in the input path.
    case RS_DENOISE_FIRST: {
      const Int32 mode = c.GetInt32(RS_DENOISE_FRAME_MODE);
      return paths().framePattern && (mode == 1 || mode == 2);
    }
    case RS_DENOISE_LAST: return paths().framePattern && c.GetInt32(RS_DENOISE_FRAME_MODE) == 2;
    case RS_DENOISE_SHOW_FOLDER: return paths().outputFolder;
    case RS_DENOISE_SHOW_IMAGES: return paths().outputFile;
    case RS_DENOISE_THREADS: return !on(RS_DENOISE_ALL_THREADS);
    default: break;
  }
  // The rest of the motion group (the shutter length and the custom shutter have their cases).
  if ((item >= RS_UNREAD_1201 && item <= RS_UNREAD_1206) || (item >= RS_UNREAD_1208 && item <= RS_SHUTTER_POSITION) ||
      (item >= RS_SHUTTER_ANGLE && item <= RS_MOTION_NOTE))
    return on(RS_MOTION_BLUR);
  // The range reaches up to RS_NO_DEVICES, so the text line for an empty device list follows the
  // same switch as the devices.
  if (item >= RS_FIRST_DEVICE && item <= RS_NO_DEVICES) return on(RS_SELECT_DEVICES);
  // The functions are plain pointers and can capture nothing, so the settings and the GPU flag are
  // passed in with each call.
  struct OptionRule {
    const char* parameter;
    bool (*enabled)(const BaseContainer& c, bool gpu);
  };
  static const OptionRule kOptionRules[] = {
      {"texture_autotile", [](const BaseContainer& s, bool) {
         // Both switches must be on. The first can keep its stored value while it is greyed out,
         // so testing it alone would leave the tile size editable without untiled textures being
         // accepted.
         return s.GetBool(RS_TEXTURE_AUTOTILE) && s.GetBool(OptionsSettingId("texture_accept_untiled"));
       }},
      {"texture_automip", [](const BaseContainer& s, bool) { return s.GetBool(OptionsSettingId("texture_accept_unmipped")); }},
      {"ignore_motion_blur", [](const BaseContainer& s, bool) { return s.GetBool(RS_MOTION_BLUR); }},
      {"bucket_scanning", [](const BaseContainer& s, bool) { return !IsGpuRenderDevice(&s); }},
      {"GI_diffuse_samples", [](const BaseContainer&, bool g) { return !g; }},
      {"GI_specular_samples", [](const BaseContainer&, bool g) { return !g; }},
      {"GI_transmission_samples", [](const BaseContainer&, bool g) { return !g; }},
      {"GI_sss_samples", [](const BaseContainer&, bool g) { return !g; }},
      {"GI_volume_samples", [](const BaseContainer&, bool g) { return !g; }},
      {"enable_progressive_render", [](const BaseContainer&, bool g) { return !g; }},
      {"AA_samples_max", [](const BaseContainer& s, bool) { return s.GetBool(OptionsSettingId("enable_adaptive_sampling")); }},
      {"AA_adaptive_threshold",
       [](const BaseContainer& s, bool) { return s.GetBool(OptionsSettingId("enable_adaptive_sampling")); }},
      {"AA_sample_clamp", [](const BaseContainer& s, bool) { return s.GetBool(RS_USE_SAMPLE_CLAMPS); }},
      {"indirect_sample_clamp", [](const BaseContainer& s, bool) { return s.GetBool(RS_USE_SAMPLE_CLAMPS); }},
      {"AA_sample_clamp_affects_aovs", [](const BaseContainer& s, bool) { return s.GetBool(RS_USE_SAMPLE_CLAMPS); }},
      {"light_samples", [](const BaseContainer& s, bool) { return s.GetBool(RS_USE_LIGHT_SAMPLES); }},
      {"subdiv_frustum_padding",
       [](const BaseContainer& s, bool) { return s.GetBool(OptionsSettingId("subdiv_frustum_culling")); }},
      {"threads", [](const BaseContainer& s, bool) { return !s.GetBool(RS_AUTOMATIC_THREADS); }},
  };
  // Each name is turned into its setting id and compared in table order, so a new rule needs only
  // a row in the table.
  for (const OptionRule& rule : kOptionRules)
    if (item == OptionsSettingId(rule.parameter)) return rule.enabled(c, gpu);
  if (item == 1268871035) return c.GetInt32(619024326) != 0;
  return VideoPostData::GetDEnabling(constNode, id, data, flags, itemdesc);
}
