// Renderer node entries as the host sees them: for every entry name one record of parameter
// and output descriptors, read once from the core's node entries and metadata, and what the
// host needs of them: data types, defaults, descriptions, array sizes, the custom data
// types' sub-channels and file assets.
//
// Locking: a util's mutex guards its entry table while a record is looked up, created,
// built (inside a renderer session of its own) or cleared. Lock order: util mutex before the
// renderer session mutex; never call ClearEntries while holding the session mutex. A record
// pointer stays valid until ClearEntries or the util's destruction. Every util is listed in
// AllTranslatorUtils from construction to destruction.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/HostElementIds.h"

class AbstractOxNodeEntries;
class BaseDocument;
class C4DOxParam;
class C4DOxParamSet;
class Description;
struct FileListRequest;
class GvNode;
struct RenameTextureMessage;

// Host ids and data types of the descriptions built from entry records.
enum : Int32 {
  kMainGroupId = 9999,
  kShaderPageGroupId = 110050,
  kShaderLinkContainerId = 9988000,
  // Bool setting of a description item: the parameter is linkable, a port of its node.
  kSettingLinkable = 900000,
};

// Description data types that are never ports, whatever their linkable setting says.
inline bool IsNeverPortType(Int32 descriptionType) {
  switch (descriptionType) {
    case DTYPE_SUBCONTAINER:
    case DTYPE_BUTTON:
    case DTYPE_DYNAMIC:
    case DTYPE_SEPARATOR:
    case DTYPE_STATICTEXT: return true;
    default: return false;
  }
}

// One colour or vector component of an output ("out.r"), owned by the output's host id.
struct TranslatorOutputComponent {
  Int32 hostId = 0;
  std::string name;
  Int32 outputId = 0;
};

// The record of one entry: its parameters and outputs in declaration order.
class TranslatorUtilEntry {
public:
  TranslatorUtilEntry();
  explicit TranslatorUtilEntry(const char* entryName);
  TranslatorUtilEntry(const TranslatorUtilEntry& other);
  TranslatorUtilEntry& operator=(const TranslatorUtilEntry& other);
  ~TranslatorUtilEntry();

  // Empties both sets and the component map; the built flag stays.
  void Clear();
  // Makes target a copy of this record (custom names of the sets are not copied).
  void Assign(TranslatorUtilEntry& target) const;
  // Appends copies of other's parameters and outputs, its missing custom names and output
  // components.
  void Merge(const TranslatorUtilEntry* other);
  void SetBuilt(bool value) { built = value; }

  bool built = false;
  std::unique_ptr<C4DOxParamSet> params;
  std::unique_ptr<C4DOxParamSet> outputs;
  std::map<Int32, TranslatorOutputComponent> components;
};

using TranslatorUtilEntryTable = std::unordered_map<Int32, std::unique_ptr<TranslatorUtilEntry>>;

class TranslatorUtil {
public:
  TranslatorUtil();
  virtual ~TranslatorUtil();
  TranslatorUtil(const TranslatorUtil&) = delete;
  TranslatorUtil& operator=(const TranslatorUtil&) = delete;

  // Record cache.
  // The entry's record, created on first request and, with build, filled from the core.
  // Null only for a null or empty name. An entry the core does not know stays unbuilt and
  // is tried again on the next request with build.
  TranslatorUtilEntry* GetEntryRecord(const char* entryName, bool build = true);
  // The record's parameter set (built), null without a record.
  virtual C4DOxParamSet* GetEntryParameters(const char* entryName);
  C4DOxParamSet* GetEntryParameters(const char* entryName, bool build);
  C4DOxParamSet* GetEntryOutputs(const char* entryName, bool build = true);
  // The renderer name behind a host id: of an output, an output component or a component
  // index below 10; of a parameter. Empty when unknown.
  std::string GetOutputParameterName(const char* entryName, Int32 id, bool output);
  // Appends a descriptor to the record's outputs or parameters; the record owns it.
  void AddEntryParameter(const char* entryName, std::unique_ptr<C4DOxParam> param, bool output);
  // Builds every entry of the registry in one renderer session and sets the built-all flag.
  void BuildAllEntries(const AbstractOxNodeEntries& registry);
  bool IsAllBuilt() const { return builtAll; }
  // A fresh descriptor for a parameter entry (type -1: the entry's own type) with the
  // default GUI ranges of its type.
  static std::unique_ptr<C4DOxParam> CreateParameterDescriptor(const OtParamEntry* entry, Int32 type);

  virtual TranslatorUtilEntryTable& GetEntryTable() { return table; }
  // The mutex of GetEntryTable's table (utils sharing a table share it).
  virtual std::mutex& GetEntryMutex() { return mutex; }

  // Records and metadata.
  virtual void FillParameterDescriptor(C4DOxParam& param, const OtNodeEntry* entry, const OtParamEntry* paramEntry,
                                       bool output);
  virtual void BuildEntryRecord(const char* entryName, TranslatorUtilEntry& record);
  virtual void ReadParameterMetadata(const OtNodeEntry* entry, C4DOxParam& param, bool output);
  // Shown in descriptions and given defaults: visible and with a host data type.
  virtual bool IsParameterExported(const C4DOxParam* param) const;
  // Written to renderer nodes: exportable and exported.
  virtual bool IsParameterShown(const C4DOxParam* param) const;
  virtual bool IsConnectedPortId(Int32 hostId) const;
  virtual bool IsParameterConnected(const C4DOxParam* param) const;

  // Data types and defaults.
  virtual void SetParameterDefault(const C4DOxParam* param, BaseContainer* container, Int32 type = -1);
  virtual void SetEntryDefaults(BaseContainer* container, const char* entryName);
  virtual void SetObjectDefaults(BaseList2D* node, const char* entryName);
  virtual Int32 GetHostDataType(Int32 type, const C4DOxParam& param) const;
  virtual Int32 GetParameterHostDataType(const C4DOxParam& param) const;

  // Descriptions.
  virtual Int32 AddMainGroup(Description* description, const char* entryName);
  virtual void AddParameterDescription(BaseList2D* node, Description* description, const C4DOxParam* param,
                                       const DescID& groupId, const String& label, const BaseContainer* templateSettings);
  virtual void AddParameterDescriptionAt(BaseList2D* node, Description* description, const C4DOxParam* param,
                                         Int32 groupId, const String& label, const BaseContainer* templateSettings = nullptr);
  virtual bool AddTemplateItem(BaseList2D* node, Description* description, const DescID& id,
                               const BaseContainer& settings, const DescID& parentId);
  virtual bool AddTemplateGroup(Description* description, const char* entryName, const BaseContainer& settings,
                                const DescID& id, const DescID& parentId);
  // sets ends with a null entry; the first set is the primary entry's.
  virtual void BuildDescription(BaseList2D* node, Description* templateDescription, Description* target,
                                C4DOxParamSet* const* sets);
  virtual void BuildEntryDescription(BaseList2D* node, Description* templateDescription, Description* target,
                                     const char* entryName);
  // names ends with a null entry.
  virtual void BuildEntriesDescription(BaseList2D* node, Description* templateDescription, Description* target,
                                       const char* const* names);
  virtual void AddParametersToGroup(BaseList2D* node, Description* description, const C4DOxParamSet* params,
                                    Int32 groupId);
  virtual void AddEntryParametersToGroup(BaseList2D* node, Description* description, const char* entryName,
                                         Int32 groupId);

  // Arrays.
  virtual Int32 GetArrayParameterCount(const C4DOxParam* param, BaseList2D* node);
  // Allocates every shown array parameter of the renderer node, zero-filled, sized from the
  // host node's values.
  virtual void ExportHostParameters(OtNode* node, BaseList2D* hostNode, uint8_t motionKeys);

  // Files.
  virtual void CollectAssets(BaseList2D* node, const char* entryName, FileListRequest* request);
  virtual void CollectFileAssetsForFrames(BaseList2D* node, Int32 id, bool sequence, Int32 fileKind,
                                          const std::set<Int32>& frames, FileListRequest* request);
  virtual void CollectFileAssets(BaseList2D* node, Int32 id, bool sequence, Int32 fileKind, FileListRequest* request);
  virtual void CollectFileAssetsWithFrames(BaseList2D* node, Int32 id, Int32 fileKind, const std::set<Int32>& frames,
                                           FileListRequest* request);
  virtual void CollectFileAssetsNoFlag(BaseList2D* node, Int32 id, Int32 fileKind, FileListRequest* request);
  virtual void LocalizeAssetFilenames(BaseList2D* node, const char* entryName);
  virtual void RenameTextures(BaseList2D* node, const char* entryName, RenameTextureMessage* request);

  // Sub-channels of the plug-in's custom data types; flags get 2 when answered.
  virtual bool GetDParameter(BaseList2D* node, const DescID& id, GeData& result, Int32& flags, const char* entryName);
  virtual bool SetDParameter(BaseList2D* node, const DescID& id, const GeData& data, Int32& flags,
                             const char* entryName);

  // Drops every record.
  virtual void ClearEntries();
  // How many times any util's table was cleared or went with its util: while it stays the
  // same, a name's record is the one it was (a table gives each name one record until then).
  static std::uint64_t EntryTableClearings();

protected:
  // Takes the util out of AllTranslatorUtils (for utils whose records the end of activity
  // must not clear).
  void Unlist();

  TranslatorUtilEntryTable table;
  // Team Render frames build the shared records side by side.
  std::atomic<bool> builtAll = false;
  std::mutex mutex;
};

// Reads the parameter's ranges from its metadata into its GUI properties.
void ReadIntRange(C4DOxParam& param, const OtNodeEntry* entry, const OtParamEntry* paramEntry);
void ReadFloatRange(C4DOxParam& param, const OtNodeEntry* entry, const OtParamEntry* paramEntry);
void ReadVectorRange(C4DOxParam& param, const OtNodeEntry* entry, const OtParamEntry* paramEntry);
// Writes the GUI properties into a description item's settings.
void WriteIntRange(const C4DOxParam& param, BaseContainer& settings, bool slider);
void WriteFloatRange(const C4DOxParam& param, BaseContainer& settings, bool slider);
void WriteVectorRange(const C4DOxParam& param, BaseContainer& settings);
// The eight ray switches of a visibility parameter from a renderer visibility mask.
void WriteVisibilityDefault(const C4DOxParam& param, BaseContainer* container, Int32 mask);
// The texture (.tx) mode: the video post's setting unless it defers (3) to the preferences.
Int32 GetTxMode(const BaseContainer* videoPostSettings);
Int32 GetDocumentTxMode(BaseDocument* document);
// Adds a texture file and, in .tx mode, its existing .tx copy first.
void AddTextureAsset(BaseList2D* node, const BaseContainer* data, Int32 id, const Filename& file, bool txMode,
                     FileListRequest* request);

// The renderer name with blanks for '_' and its first letter upper-cased ("base_color" ->
// "Base color"): the label of a parameter without one.
std::string CapitalisedParamName(const C4DOxParam& param);

// Every util alive, in construction order (read on the main thread: renderer reload).
std::vector<TranslatorUtil*> AllTranslatorUtils();

// The utility for the parameters of the renderer object tag: only parameters visible in tags.
class TagTranslatorUtil : public TranslatorUtil {
public:
  bool IsParameterExported(const C4DOxParam* param) const override;
  // Hooks for tag-specific defaults of subclasses.
  virtual void SetTagDefaults(BaseContainer* container);
  virtual void SetTagDefaults2(BaseContainer* container);
  // Defaults that depend on the tagged object, written once per tag and translator class.
  virtual void InitObjectDefaults(BaseContainer* container, BaseObject* object);
};

// The process-wide instances.
TranslatorUtil* SharedTranslatorUtil();
TagTranslatorUtil* SharedTagTranslatorUtil();
