// The imager shader (1055723): one renderer imager of the render settings' imager stack. Its
// settings container holds the imager's kind (101, the hash of the imager entry name), the
// renderer parameters of every imager kind (written once, so switching the kind back finds
// the earlier values), the layer selection (200 to 204) and the host-side helpers of each
// kind. It lives as the first shader of an imager video post (`OstrelImagerVP`).
//
// Requests (MSG_OSTREL_REQUEST): 1006 sets the kind, 1087 / 1089 keep the light-mixer layers
// in step with renamed / removed light groups; 1088 changes nothing. Events it posts: 1055723
// with 1090 (an output name changed) or 1024 (a selection setting changed), 1032195 with
// 1086 on host message 31.
#pragma once
#include <string>
#include <unordered_map>

#include "c4d.h"
#include "plugin/imagers/TonemapLut.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/IprEvents.h"
#include "plugin/util/ids/PluginSharedIds.h"

class C4DOxImagerInfo;

// Settings and ids of the imager shader beyond those of C4DOxImagers.h.
enum : Int32 {
  IMAGER_DEFAULTS_INITIALIZED = 99887767,  // Bool: InitDefaults ran
  IMAGER_PRESET_LOAD = 300,
  IMAGER_PRESET_SAVE = 301,
  IMAGER_PRESET_DELETE = 302,
  IMAGER_OPEN_LIGHT_MANAGER = 264087953,   // button
  IMAGER_INSERT_OVERLAY_TOKEN = 321037822,  // button
};

// Request codes an imager answers, and the events it posts.
enum : Int32 {
  OSTREL_REQUEST_SET_KIND = 1006,        // Int32 kind under OSTREL_REQUEST_KIND
  OSTREL_REQUEST_KIND = 1007,
  OSTREL_REQUEST_GROUP_RENAMED = 1087,   // void argument 1: LightGroupRename
  OSTREL_REQUEST_GROUP_ADDED = 1088,     // no effect on imagers
  OSTREL_REQUEST_GROUP_REMOVED = 1089,   // void argument 1: String
  OSTREL_REQUEST_LUT_CHOICES = 1095,     // container answer 1: the LUT choice list
};
// Values of the imager's special event (kOstrelImagerShaderId).
enum : Int32 {
  kImagerOutputsChanged = 1090,
  kImagerSelectionChanged = 1024,
};
// Host messages the imager reacts to beyond the description ones.
enum : Int32 { kMsgImagerRelink = 20, kMsgImagerNotifyIpr = 31 };

class OstrelImager : public ShaderData {
public:
  static NodeData* Alloc();

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
              AliasTrans* trans) const override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override;
  Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;

  // The registry entry of the shader's kind, or null.
  static C4DOxImagerInfo* FindEntryInfo(const BaseList2D* shader);
  // Writes the defaults of every imager kind and the host-side defaults once. An element
  // whose flag is not set yet (older files) keeps every value it stores, its kind included:
  // only ids it lacks are written.
  static void InitDefaults(BaseList2D* shader);
  // The kind changed: an automatic name follows it, the video post takes the shader's name,
  // the scope follows the entry.
  static void OnKindChanged(BaseList2D* shader);
  // Appends a token to the overlay text, a blank between when the text ends otherwise.
  static String AppendOverlayToken(const String& text, const String& token);
  // The LUT list of an imager shader (null for other elements); built on demand, never
  // copied with the shader.
  static LutCache* GetLutCache(BaseList2D* shader);

  // Presets of one imager: files of one kind in the folder named after the kind's entry
  // inside the user imager preset folder. Loading replaces the imager's settings in place
  // and keeps its selection settings (200 to 204).
  static Filename GetPresetFolder(BaseList2D* shader);
  // Menu entries (id = name hash, or 2 "<none>") and their paths.
  static void BuildPresetMenu(BaseContainer& menu, BaseList2D* shader, std::unordered_map<Int32, std::string>& paths);
  static void LoadPreset(BaseList2D* shader, const std::string& path);
  static void SavePreset(BaseList2D* shader, const std::string& path);
  static void DeletePreset(BaseList2D* shader, const std::string& path);
  static void ShowLoadPresetMenu(BaseList2D* shader);
  static void ShowSavePresetDialog(BaseList2D* shader);
  static void ShowDeletePresetMenu(BaseList2D* shader);

private:
  mutable LutCache _lutCache;
};

// The video post that owns the shader, or null.
BaseVideoPost* GetOwningImagerVideoPost(BaseList2D* shader);
