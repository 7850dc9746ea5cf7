/*
 * Implements the shader that holds one imager, whose kind is the hashed entry name stored in
 * IMAGER_TYPE. Settings for the registered kinds lie side by side in one container, filled once by
 * InitDefaults, so a change of kind finds its values ready. Message passes buttons, parameter
 * changes and plug-in requests to the helpers above the class methods, and many of these set
 * parameters again, which comes back as a further change message. GetDDescription builds the
 * interface for the current kind, and GetDEnabling greys out what the chosen modes do not use. The
 * LUT cache belongs to the node and is refreshed when its list is out of date.
 */
#include "plugin/imagers/OstrelImager.h"

#include <memory>
#include <string>
#include <vector>

#include "c4d_customdata.h"
#include "c4d_description.h"
#include "c4d_filerequest.h"
#include "c4d_general.h"
#include "c4d_gui.h"
#include "c4d_memory.h"
#include "c4d_videopost.h"
#include "c4d_projectsave.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/ids/PluginMessages.h"
#include "plugin/translators/scene/ImagerTranslatorUtil.h"
#include "plugin/translators/scene/LightGroupLayers.h"
#include "plugin/translators/scene/OverlayTokens.h"
#include "plugin/objects/AutomaticNames.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/registry/OstrelFonts.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/host/NodeUniqueId.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

Int32 Id(const char* name) { return ParamIdHash(name); }

constexpr const char* kColorCorrect = "imager_color_correct";
constexpr const char* kWhiteBalance = "imager_white_balance";

constexpr const char* kDenoiserName = "Ostrel denoiser";
// SetAutomaticName can produce this doubled form for a denoiser; OnKindChanged replaces it with
// the name above.
constexpr const char* kDoubledDenoiserName = "Ostrel ostrel denoiser";
constexpr const char* kNote = "NOTE: This feature is not available in single-layer Ostrel drivers (e.g. jpeg, png, etc.)";
constexpr const char* kVexelWarning =
    "The Ostrel Denoiser imager is recommended for single frame rendering. It does not support denoising an "
    "animation sequence, and can result in undesired effects between frames.\nIf you want to render an animation, "
    "then disable this imager, render the scene with an Ostrel EXR driver (Output Ostrel Denoiser AOVs enabled) and "
    "use the Denoiser tab in the Render Settings.";
constexpr const char* kOptixWarning = "[WARNING] OptiX Denoiser is not available on Mac OSX (requires Nvidia GPU)";

// Ids of the host-side items (notes, texts, splines) that carry no entry-name hash.
constexpr Int32 kNoGroupTexts[] = {79506016, 79506017, 79506018};
constexpr Int32 kNotes[] = {2050813777, 1141426791, 856072865, 385045685, 1642964277};
constexpr Int32 kColorCurveSplines[] = {1839072930, 960810393, 309372910, 1965522825};
constexpr Int32 kTonemapMode0Only = 1539667238;
constexpr Int32 kTonemapMode3Only[] = {636476562, 1730577952, 1730578206};

// The host's message to make the files an element names local (asset URLs become files).

// The denoisers' suffix switches and suffixes: changing one renames outputs.
constexpr const char* kDenoisers[] = {EntryNames::kImagerDenoiserVexel, EntryNames::kImagerDenoiserOptix,
                                      EntryNames::kImagerDenoiserOidn};

// Param("imager_white_balance", "mode") gives "imager_white_balance.mode", the text whose hash is
// the parameter's id.
std::string Param(const char* entry, const char* name) { return std::string(entry) + "." + name; }
Int32 Id(const std::string& name) { return ParamIdHash(name); }

C4DOxImagers* Registry() { return C4DOxImagers::GetInstance(true); }

// Needs a shader that is not null; callers that may hold none go through FindEntryInfo, which
// checks.
Int32 Kind(const BaseList2D* shader) { return shader->GetDataInstance()->GetInt32(IMAGER_TYPE); }
bool IsKind(const BaseList2D* shader, const char* entry) { return Kind(shader) == Id(entry); }

// The host-side defaults, written into a container (the caller decides which of them land).
void WriteHostDefaults(BaseContainer& bc) {
  bc.SetInt32(IMAGER_SCOPE, 0);
  bc.SetInt32(IMAGER_DRIVER_MODE, IMAGER_DRIVER_MODE_ALL);
  bc.SetInt32(IMAGER_LAYER_SELECTION, IMAGER_LAYER_SELECTION_BEAUTY);
  bc.SetString(IMAGER_LAYER_CUSTOM, String("*"));
  bc.SetString(kNoGroupTexts[0], String("No light groups are defined in the scene."));
  bc.SetString(kNoGroupTexts[1], String("Please open the Light Manager to add light groups,"));
  bc.SetString(kNoGroupTexts[2], String("or click 'Add Layer... > all' to add all lights as individual groups."));
  bc.SetBool(ParamIds::kImagerLightMixerUseOutputName, false);
  bc.SetString(ParamIds::kImagerLightMixerOutputName, String("beauty_mixed"));
  for (Int32 note : kNotes) bc.SetString(note, String(kNote));
  for (const char* denoiser : kDenoisers) {
    bc.SetBool(Id(Param(denoiser, "use_suffix")), false);
    bc.SetString(Id(Param(denoiser, "output_suffix")), String("_denoised"));
  }
  bc.SetString(ParamIds::kImagerDenoiserVexelWarning, String(kVexelWarning));
  bc.SetString(ParamIds::kImagerDenoiserOptixWarning, String(kOptixWarning));
  // Mode 2 is the one in which Enabling unlocks the LUT parameters, and LUT mode 1 below shows the
  // folder and file choice instead of the single file name.
  bc.SetInt32(ParamIds::kImagerTonemapMode, 2);
  bc.SetInt32(ParamIds::kImagerTonemapLutMode, 1);
  bc.SetFilename(ParamIds::kImagerTonemapLutFilename, Filename());
  bc.SetFilename(ParamIds::kImagerTonemapLutFolder, Filename());
  bc.SetInt32(ParamIds::kImagerTonemapLutFile, 0);
  bc.SetString(ParamIds::kImagerTonemapLutWorkingColorSpace, String(kColorSpaceAuto));
  bc.SetString(ParamIds::kImagerColorCurvesWorkingColorSpace, String(kColorSpaceAuto));
  for (Int32 spline : kColorCurveSplines) {
    SplineData curve;
    curve.MakeLinearSplineLinear(2);
    bc.SetData(spline, GeData(CUSTOMDATATYPE_SPLINE, curve));
  }
  bc.SetInt32(ParamIds::kImagerOverlayFontFamily, Id(OstrelFonts::kOverlayFamily));
  bc.SetInt32(ParamIds::kImagerOverlayFontStyle, Id(OstrelFonts::kRegularStyle));
}

// Sends a global event under the shader's id with the kind of change as its first value; it does
// not tell which shader changed.
void Post(Int32 value) { SpecialEventAdd(kOstrelImagerShaderId, static_cast<UInt64>(value)); }

// The reaction to a parameter set through the description.
void OnParameterSet(BaseList2D* shader, Int32 id) {
  // Runs after the new kind is stored, so OnKindChanged already reads the new value from the
  // container.
  if (id == IMAGER_TYPE) {
    OstrelImager::OnKindChanged(shader);
    return;
  }
  if (id == IMAGER_LAYER_SELECTION || id == IMAGER_LAYER_CUSTOM || id == IMAGER_SCOPE || id == IMAGER_DRIVER_MODE ||
      id == IMAGER_DRIVERS) {
    Post(kImagerSelectionChanged);
    return;
  }
  for (const char* denoiser : kDenoisers)
    if (id == Id(Param(denoiser, "use_suffix")) || id == Id(Param(denoiser, "output_suffix"))) {
      Post(kImagerOutputsChanged);
      return;
    }
  if (id == ParamIds::kImagerLightMixerUseOutputName ||
      id == ParamIds::kImagerLightMixerOutputName) {
    Post(kImagerOutputsChanged);
    return;
  }
  if (id == ParamIds::kImagerOverlayFontFamily) {
    // A style the new family lacks becomes "Regular" when the family has that.
    BaseContainer* bc = shader->GetDataInstance();
    OstrelFonts* fonts = OstrelFonts::GetInstance(true);
    const String family = fonts->GetFontName(bc->GetInt32(id));
    const Int32 styleId = ParamIds::kImagerOverlayFontStyle;
    // A style that the new family also has is kept.
    if (!fonts->GetStyleName(family, bc->GetInt32(styleId)).IsEmpty()) return;
    const BaseContainer styles = fonts->GetStyleChoices(family);
    // DA_NIL means the family offers no such entry; the old style id then stays as it is.
    if (styles.GetType(Id(OstrelFonts::kRegularStyle)) != DA_NIL) bc->SetInt32(styleId, Id(OstrelFonts::kRegularStyle));
    return;
  }
  if (id == ParamIds::kImagerTonemapLutFilename ||
      id == ParamIds::kImagerTonemapLutFolder ||
      id == ParamIds::kImagerTonemapLutFile) {
    // The parameter just edited decides the LUT mode handed on: 0 for the single file name, 1 for
    // the folder or the file chosen in it.
    if (LutCache* cache = OstrelImager::GetLutCache(shader))
      NormaliseLutSettings(*cache, shader, id == ParamIds::kImagerTonemapLutFilename ? 0 : 1);
    return;
  }
  // Layer ids come in blocks of 50, so the remainder is the field: 10153 gives 3, the solo switch
  // of layer 3. Only solo and mute need a follow-up, which adjusts the opposite switch of the
  // layers.
  if (id >= 10000 && id <= 19999) {
    const Int32 field = (id - 10000) % 50;
    if (field == 3) ApplySoloToLayers(shader);
    if (field == 4) ApplyMuteToLayers(shader);
  }
}

void InsertOverlayToken(BaseList2D* shader) {
  BaseContainer menu = BuildOverlayTokenMenu();
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, 0);
  // A menu closed without a choice gives no positive id, so the token stays empty and the text is
  // left untouched.
  const String token = chosen > 0 ? menu.GetString(chosen) : String();
  if (token.IsEmpty()) return;
  const DescID textId(ParamIds::kImagerOverlayText);
  GeData text;
  shader->GetParameter(textId, text, DESCFLAGS_GET_NONE);
  // The text is read and set through the parameter interface rather than the container, so the
  // edit passes the same path as one typed by the user.
  shader->SetParameter(textId, GeData(OstrelImager::AppendOverlayToken(text.GetString(), token)), DESCFLAGS_SET_NONE);
  EventAdd();
}

void OnButton(BaseList2D* shader, Int32 id) {
  if (id == IMAGER_PRESET_LOAD) {
    OstrelImager::ShowLoadPresetMenu(shader);
  } else if (id == IMAGER_PRESET_SAVE) {
    OstrelImager::ShowSavePresetDialog(shader);
  } else if (id == IMAGER_PRESET_DELETE) {
    OstrelImager::ShowDeletePresetMenu(shader);
  } else if (id == IMAGER_OPEN_LIGHT_MANAGER) {
    CallCommand(kLightManagerId);
  } else if (id == IMAGER_INSERT_OVERLAY_TOKEN) {
    InsertOverlayToken(shader);
  } else if (id == ParamIds::kImagerLightMixerAddLayer) {
    ShowAddLayerMenu(shader);
  } else if (id >= 10000 && id <= 19999 && (id - 10000) % 50 == 5) {
    // Id 10105 has field 5 and is thus the remove button of layer (10105 - 10000) / 50 = 2.
    RemoveLightGroupLayerAt(shader, (id - 10000) / 50);
  } else if (id >= 10000 && id <= 19999) {
    // Solo and mute buttons flip their switch through the parameter interface, whose
    // change message applies the rule; a Ctrl-click first clears every solo and mute.
    const Int32 field = (id - 10000) % 50;
    if (field != 3 && field != 4) return;
    BaseContainer mouse;
    // The qualifier must be Ctrl alone; Ctrl held together with another qualifier counts as a
    // plain click.
    if (GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, mouse) && mouse.GetInt32(BFM_INPUT_QUALIFIER) == QCTRL)
      ClearLayerSoloMute(shader);
    // Read after the clearing above, so a Ctrl-click on a layer that was already soloed switches
    // it on again and leaves it the only one.
    const Int32 flipped = shader->GetDataInstance()->GetBool(id) ? 0 : 1;
    shader->SetParameter(DescID(id), GeData(flipped), DESCFLAGS_SET_NONE);
  }
}

void OnRequest(BaseList2D* shader, BaseContainer* request) {
  if (!request) return;
  switch (request->GetInt32(OSTREL_REQUEST_CODE)) {
    case OSTREL_REQUEST_SET_KIND:
      // The kind is set before the defaults are filled in: InitDefaults skips values already
      // stored, so the requested kind is not replaced by colour correction. On a shader already
      // initialised the second call returns at once.
      shader->SetParameter(DescID(IMAGER_TYPE), GeData(request->GetInt32(OSTREL_REQUEST_KIND)), DESCFLAGS_SET_NONE);
      OstrelImager::InitDefaults(shader);
      break;
    case OSTREL_REQUEST_GROUP_RENAMED: {
      // The request only lends this pointer, so the names are used here and the pointer is not
      // kept.
      const auto* rename = static_cast<const LightGroupRename*>(request->GetVoid(OSTREL_REQUEST_ARG1));
      // The shader hears of every rename of two names, whether a layer had the old one or not.
      if (rename && IsKind(shader, EntryNames::kImagerLightMixer) && !rename->oldName.empty() &&
          !rename->newName.empty()) {
        RenameLightGroupLayers(shader, rename->oldName, rename->newName);
        shader->Message(MSG_CHANGE);
      }
      break;
    }
    case OSTREL_REQUEST_LUT_CHOICES:
      if (LutCache* cache = OstrelImager::GetLutCache(shader)) {
        // The list is rebuilt only when it no longer fits the settings; without a cache the answer
        // is not set, and the asker must allow for that.
        if (!IsLutListCurrent(*cache, shader)) RebuildLutList(*cache, shader);
        request->SetContainer(OSTREL_REQUEST_ANSWER1, cache->choices);
      }
      break;
    case OSTREL_REQUEST_GROUP_REMOVED: {
      const auto* name = static_cast<const String*>(request->GetVoid(OSTREL_REQUEST_ARG1));
      if (name) {
        RemoveLightGroupLayerByName(shader, StringToStdString(*name));
        shader->Message(MSG_CHANGE);
      }
      break;
    }
    default:
      break;
  }
}

// The enabling rule of a parameter; -1 when the parameter follows the host default.
Int32 Enabling(const BaseContainer& bc, Int32 id) {
  // The answer is a number so that it can carry three cases: 1 enabled, 0 disabled, -1 no rule.
  // Each comparison below turns into 0 or 1 on return.
  const bool lightMixer = bc.GetInt32(IMAGER_TYPE) == EntryIds::kImagerLightMixer;
  if (id == IMAGER_LAYER_SELECTION) return !lightMixer;
  if (id == IMAGER_LAYER_CUSTOM) return !lightMixer && bc.GetInt32(IMAGER_LAYER_SELECTION) == IMAGER_LAYER_SELECTION_CUSTOM;
  // The mode picks the one editable value: 0 the illuminant, 1 the temperature, 2 the custom
  // colour. In mode 1, for example, "temperature" gives 1 and "illuminant" gives 0.
  const Int32 whiteBalanceMode = bc.GetInt32(Id(Param(kWhiteBalance, "mode")));
  if (id == Id(Param(kWhiteBalance, "custom"))) return whiteBalanceMode == 2;
  if (id == Id(Param(kWhiteBalance, "illuminant"))) return whiteBalanceMode == 0;
  if (id == Id(Param(kWhiteBalance, "temperature"))) return whiteBalanceMode == 1;
  // The tone mapping parameters are grouped by mode in the same way; those not listed here fall
  // through to the host's rule.
  const Int32 tonemapMode = bc.GetInt32(ParamIds::kImagerTonemapMode);
  for (const char* name : {"filmic_toe_strength", "filmic_toe_length", "filmic_shoulder_strength", "filmic_shoulder_length"})
    if (id == Id(Param(EntryNames::kImagerTonemap, name))) return tonemapMode == 0;
  if (id == kTonemapMode0Only) return tonemapMode == 0;
  for (const char* name : {"reinhard_shadows", "reinhard_highlights"})
    if (id == Id(Param(EntryNames::kImagerTonemap, name))) return tonemapMode == 1;
  for (const char* name : {"lut_filename", "lut_working_color_space", "lut_mode", "lut_folder", "lut_file"})
    if (id == Id(Param(EntryNames::kImagerTonemap, name))) return tonemapMode == 2;
  for (Int32 mode3 : kTonemapMode3Only)
    if (id == mode3) return tonemapMode == 3;
  // The suffix text can be edited only while the suffix switch of the same entry is on.
  for (const char* entry : {EntryNames::kImagerOverlay, EntryNames::kImagerDenoiserVexel, EntryNames::kImagerDenoiserOptix,
                            EntryNames::kImagerDenoiserOidn})
    if (id == Id(Param(entry, "output_suffix"))) return bc.GetBool(Id(Param(entry, "use_suffix")));
  if (id == ParamIds::kImagerLightMixerOutputName)
    return bc.GetBool(ParamIds::kImagerLightMixerUseOutputName);
  if (id == ParamIds::kImagerDenoiserOptixClampMin ||
      id == ParamIds::kImagerDenoiserOptixClampMax)
    return bc.GetBool(ParamIds::kImagerDenoiserOptixClamp);
  return -1;
}

// Descriptions come from Description::Alloc and must go back through Description::Free, so the
// default deleter of unique_ptr would be wrong for them.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};

// Does nothing when the description lacks the parameter, so callers need not check which kind is
// loaded.
void SetCycle(Description* description, Int32 id, const BaseContainer& choices) {
  if (BaseContainer* item = description->GetParameterI(DescID(id))) item->SetContainer(DESC_CYCLE, choices);
}

// Also clears the flag when `hide` is false, so an item hidden by the loaded description can be
// shown again.
void Hide(Description* description, Int32 id, bool hide) {
  if (BaseContainer* item = description->GetParameterI(DescID(id))) item->SetBool(DESC_HIDE, hide);
}

}  // namespace

NodeData* OstrelImager::Alloc() { return NewObjClear<OstrelImager>(); }

// Null for a null shader and for a kind the registry does not know; callers then skip the work
// that belongs to an entry.
C4DOxImagerInfo* OstrelImager::FindEntryInfo(const BaseList2D* shader) {
  if (!shader) return nullptr;
  return static_cast<C4DOxImagerInfo*>(Registry()->Find(Kind(shader)));
}

// Fills in missing settings once per shader, with the flag set at the end stopping later calls. It
// is reached from Init, from the set-kind request and from GetDDescription, and whichever comes
// first does the work.
void OstrelImager::InitDefaults(BaseList2D* shader) {
  if (!shader) return;
  BaseContainer* settings = shader->GetDataInstance();
  if (settings->GetBool(IMAGER_DEFAULTS_INITIALIZED)) return;
  C4DOxImagers* registry = Registry();
  ImagerTranslatorUtil* util = GetImagerTranslatorUtil();
  if (!util->IsAllBuilt()) util->BuildAllEntries(*registry);
  // Every default goes into a scratch container first: an element that stores values
  // without the flag (written before the flag existed) keeps them, its kind included.
  BaseContainer defaults;
  // Defaults of every registered entry are collected, not just those of the current kind, because
  // the container serves all kinds.
  registry->ForEach([&](const NodeEntryInfo* info) { util->SetEntryDefaults(&defaults, info->name.c_str()); });
  // The kind and the host defaults are written after the entries' defaults, so they win where both
  // use the same id.
  defaults.SetInt32(IMAGER_TYPE, Id(kColorCorrect));
  WriteHostDefaults(defaults);
  // Must be asked before the loop below: the defaults include an empty LUT folder, so afterwards
  // the id would exist on every shader.
  const bool lutIsNew = settings->GetType(ParamIds::kImagerTonemapLutFolder) == DA_NIL;
  for (Int i = 0; i < defaults.GetCount(); ++i) {
    const Int32 id = defaults.GetIndexId(i);
    // DA_NIL means nothing is stored under the id. A stored value stays even if it is 0, false or
    // empty.
    if (settings->GetType(id) == DA_NIL) settings->SetData(id, *defaults.GetIndexData(i));
  }
  // The preferences name the default LUT; a stored LUT choice stays.
  if (lutIsNew) {
    LutCache scratch;
    // GetLutCache gives null for an element that is not this shader type; the scratch cache then
    // serves for this one call.
    LutCache* cache = GetLutCache(shader);
    ApplyLutPreferences(cache ? *cache : scratch, shader);
  }
  if (HasAutomaticName(shader, registry, "imager"))
    SetAutomaticName(shader, registry, IMAGER_TYPE, false, "imager_");
  settings->SetBool(IMAGER_DEFAULTS_INITIALIZED, true);
}

void OstrelImager::OnKindChanged(BaseList2D* shader) {
  if (!shader) return;
  C4DOxImagers* registry = Registry();
  // Asked before the name is touched. The denoiser's corrected name no longer looks automatic, so
  // it is accepted separately; without that, a denoiser switched to another kind would keep its
  // old name. A name typed by the user stays.
  const bool automatic =
      HasAutomaticName(shader, registry, "imager") || StringToStdString(shader->GetName()) == kDenoiserName;
  if (automatic) {
    SetAutomaticName(shader, registry, IMAGER_TYPE, false, "imager_");
    if (StringToStdString(shader->GetName()) == kDoubledDenoiserName) shader->SetName(String(kDenoiserName));
  }
  // The video post that holds the shader shows the same name, so it is updated even when the
  // shader's own name was not automatic.
  if (BaseVideoPost* owner = GetOwningImagerVideoPost(shader)) owner->SetName(shader->GetName());
  // Each kind brings its own scope, which replaces the earlier one, also when the user had changed
  // that.
  if (const C4DOxImagerInfo* info = FindEntryInfo(shader)) shader->GetDataInstance()->SetInt32(IMAGER_SCOPE, info->scope);
}

// Puts one space between text and token unless the text is empty or already ends in a space or
// line break: "Frame" and "X" give "Frame X", while "Frame " gives the same result without a
// second space.
String OstrelImager::AppendOverlayToken(const String& text, const String& token) {
  std::string result = StringToStdString(text);
  const char last = result.empty() ? '\0' : result.back();
  if (!result.empty() && last != ' ' && last != '\n' && last != '\r') result += ' ';
  result += StringToStdString(token);
  return String(result.c_str());
}

Bool OstrelImager::Init(GeListNode* node, Bool isCloneInit) {
  InitDefaults(static_cast<BaseList2D*>(node));
  return ShaderData::Init(node, isCloneInit);
}

// The cache is a member of the node's OstrelImager, so the pointer is borrowed and ends with the
// node.
LutCache* OstrelImager::GetLutCache(BaseList2D* shader) {
  if (!shader || shader->GetType() != kOstrelImagerShaderId) return nullptr;
  auto* imager = shader->GetNodeData<OstrelImager>();
  return imager ? &imager->_lutCache : nullptr;
}

Bool OstrelImager::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  // Files up to this level could store LUT settings that disagree with each other.
  if (level <= 1000153) {
    auto* shader = static_cast<BaseList2D*>(node);
    // The stored LUT mode is passed as the one to follow, unlike in OnParameterSet, where the
    // edited parameter decides it.
    NormaliseLutSettings(_lutCache, shader,
                         shader->GetDataInstance()->GetInt32(ParamIds::kImagerTonemapLutMode));
  }
  return ShaderData::Read(node, hf, level);
}

Bool OstrelImager::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
                          AliasTrans* trans) const {
  // The name is copied here in addition to what ShaderData copies; either node may be null, and
  // then this step is left out.
  if (snode && dnode) static_cast<BaseList2D*>(dnode)->SetName(static_cast<const BaseList2D*>(snode)->GetName());
  return ShaderData::CopyTo(dest, snode, dnode, flags, trans);
}

Bool OstrelImager::Message(GeListNode* node, Int32 type, void* data) {
  auto* shader = static_cast<BaseList2D*>(node);
  // Handled messages also go on to ShaderData at the end, so no case may return early unless the
  // base class is meant to miss it.
  switch (type) {
    case MSG_DESCRIPTION_COMMAND:
      if (data) {
        const DescID& id = static_cast<DescriptionCommand*>(data)->_descId;
        // Only the first level of the id is used: it names the button, and an empty id is ignored.
        if (id.GetDepth() > 0) OnButton(shader, id[0].id);
      }
      break;
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      const DescID* id = data ? static_cast<DescriptionPostSetValue*>(data)->descid : nullptr;
      if (id && id->GetDepth() > 0) OnParameterSet(shader, (*id)[0].id);
      break;
    }
    case MSG_OSTREL_REQUEST:
      OnRequest(shader, static_cast<BaseContainer*>(data));
      break;
    case MSG_COLLECT_FILES:
      // LUT settings are stored for every kind, so the kind is checked first; otherwise other
      // imagers would add a file they do not use.
      if (IsKind(shader, EntryNames::kImagerTonemap)) CollectLutFile(shader, static_cast<FileListRequest*>(data));
      break;
    case MSG_STRIP_FILE_FOLDERS:
      if (IsKind(shader, EntryNames::kImagerTonemap)) MakeLutFileLocal(shader);
      break;
    case kMsgImagerNotifyIpr:
      SpecialEventAdd(kIprWindowId, kIprEventRedraw);
      break;
    default:
      break;
  }
  return ShaderData::Message(node, type, data);
}

Bool OstrelImager::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  // The host hands over a const node, but filling in the defaults below writes to it.
  auto* shader = static_cast<BaseList2D*>(const_cast<GeListNode*>(node));
  if (!description || !description->LoadDescription(shader->GetType())) return false;
  BaseContainer* bc = shader->GetDataInstance();
  if (C4DOxImagerInfo* info = FindEntryInfo(shader)) {
    std::unique_ptr<Description, DescriptionDeleter> scratch(Description::Alloc());
    const Int32 descriptionId = info->GetDescriptionId();
    // 0 and -1 mean that the entry has no description of its own to load; the scratch description
    // then stays as allocated.
    if (descriptionId != 0 && descriptionId != -1) scratch->LoadDescription(descriptionId);
    GetImagerTranslatorUtil()->BuildEntryDescription(shader, scratch.get(), description, info->name.c_str());
    InitDefaults(shader);
  }
  if (const BaseContainer* kinds = Registry()->GetChoices(); kinds && kinds->GetCount() > 0)
    SetCycle(description, IMAGER_TYPE, *kinds);
  // The driver list matters only in the listed mode and is hidden in the others.
  Hide(description, IMAGER_DRIVERS, bc->GetInt32(IMAGER_DRIVER_MODE) != IMAGER_DRIVER_MODE_LISTED);
  Hide(description, ParamIds::kImagerDenoiserOptixWarning, true);
  if (IsKind(shader, EntryNames::kImagerLightMixer)) BuildLightGroupLayerDescription(shader, description);
  const Int32 lutMode = bc->GetInt32(ParamIds::kImagerTonemapLutMode);
  // LUT mode 0 shows the file name, mode 1 the folder and its file choice; any other value hides
  // all three.
  Hide(description, ParamIds::kImagerTonemapLutFilename, lutMode != 0);
  Hide(description, ParamIds::kImagerTonemapLutFolder, lutMode != 1);
  Hide(description, ParamIds::kImagerTonemapLutFile, lutMode != 1);
  if (IsKind(shader, EntryNames::kImagerTonemap)) {
    // Only the tone mapper needs the file list, so other kinds skip the check and the rebuild. The
    // menu is filled afterwards and so shows the current list.
    if (!IsLutListCurrent(_lutCache, shader)) RebuildLutList(_lutCache, shader);
    SetCycle(description, ParamIds::kImagerTonemapLutFile, _lutCache.choices);
  }
  OstrelFonts* fonts = OstrelFonts::GetInstance(true);
  if (const BaseContainer* families = fonts->GetFontList())
    SetCycle(description, ParamIds::kImagerOverlayFontFamily, *families);
  const Int32 family = bc->GetInt32(ParamIds::kImagerOverlayFontFamily);
  // The default font gets an empty style menu, because styles are looked up only for a named
  // family.
  SetCycle(description, ParamIds::kImagerOverlayFontStyle,
           family == OstrelFonts::kDefaultFont ? BaseContainer() : fonts->GetStyleChoices(fonts->GetFontName(family)));
  // Tells the host that the description was loaded; the base class receives the flag as well.
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return ShaderData::GetDDescription(node, description, flags);
}

Bool OstrelImager::GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const {
  auto* shader = static_cast<BaseList2D*>(const_cast<GeListNode*>(node));
  // Only ids with a second level, such as one component of a colour, are handled here; whole
  // parameters go straight to the base class.
  if (id.GetDepth() > 1 && id[1].id > 0)
    if (const C4DOxImagerInfo* info = FindEntryInfo(shader)) {
      // The helper works on a plain integer, so the flags are copied out and back; they carry its
      // answer to the base class call below.
      Int32 answered = flags;
      GetImagerTranslatorUtil()->GetDParameter(shader, id, data, answered, info->name.c_str());
      flags = DESCFLAGS_GET(answered);
    }
  return ShaderData::GetDParameter(node, id, data, flags);
}

Bool OstrelImager::SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) {
  auto* shader = static_cast<BaseList2D*>(node);
  // Mirrors GetDParameter: the entry's helper handles the component first, and the base class
  // still runs with the flags it returned.
  if (id.GetDepth() > 1 && id[1].id > 0)
    if (const C4DOxImagerInfo* info = FindEntryInfo(shader)) {
      Int32 answered = flags;
      GetImagerTranslatorUtil()->SetDParameter(shader, id, data, answered, info->name.c_str());
      flags = DESCFLAGS_SET(answered);
    }
  return ShaderData::SetDParameter(node, id, data, flags);
}

Bool OstrelImager::GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                                const BaseContainer* itemdesc) const {
  if (id.GetDepth() > 0) {
    const Int32 rule = Enabling(*static_cast<const BaseList2D*>(node)->GetDataInstance(), id[0].id);
    // 0 and 1 are final answers; -1, or an id without any level, leaves the decision to
    // ShaderData.
    if (rule >= 0) return rule == 1;
  }
  return ShaderData::GetDEnabling(node, id, data, flags, itemdesc);
}

// Null when there is no shader, when it has no owner, or when the owner is not an imager video
// post; the type check is what makes the cast valid.
BaseVideoPost* GetOwningImagerVideoPost(BaseList2D* shader) {
  BaseList2D* owner = shader ? shader->GetMain() : nullptr;
  return owner && owner->GetType() == kOstrelImagerVideoPostId ? static_cast<BaseVideoPost*>(owner) : nullptr;
}
