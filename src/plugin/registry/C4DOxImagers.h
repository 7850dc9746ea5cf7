// Registry of the renderer's imager entries (scope, full-frame flag, menu category) and the
// imager chain: the imager video posts of a document's active render settings in list
// order, walked afresh on every call, with their layer selections.
//
// An imager is two host elements: the imager video post in the render settings and the
// imager shader it owns as its first shader, whose settings hold the imager type (101),
// layer selection (200, 201), scope (202) and driver filter (203, 204).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/documents/NodeEntrySelectorIds.h"
#include "plugin/registry/OstrelAovData.h"

class RegularExprParser;

// Settings of the imager shader (its entry is IMAGER_TYPE of NodeEntrySelectorIds.h).
enum : Int32 {
  IMAGER_LAYER_SELECTION = 200,  // Int32: IMAGER_LAYER_SELECTION_*
  IMAGER_LAYER_CUSTOM = 201,     // String: custom selection
  IMAGER_SCOPE = 202,            // Int32: 0 every render, 1 interactive, 2 others
  IMAGER_DRIVER_MODE = 203,      // Int32: IMAGER_DRIVER_MODE_*
  IMAGER_DRIVERS = 204,          // in/exclude list of driver objects
};

enum : Int32 {
  IMAGER_LAYER_SELECTION_BEAUTY = 0,
  IMAGER_LAYER_SELECTION_ALL = 1,     // so is any value but the other two
  IMAGER_LAYER_SELECTION_CUSTOM = 2,  // the text of IMAGER_LAYER_CUSTOM
};

enum : Int32 {
  IMAGER_DRIVER_MODE_ALL = 0,     // every driver
  IMAGER_DRIVER_MODE_LISTED = 1,  // the drivers of IMAGER_DRIVERS
};

enum : Int32 {
  IMAGER_SCOPE_ANY = 0,
  IMAGER_SCOPE_INTERACTIVE = 1,
  IMAGER_SCOPE_OTHER = 2,
};

class C4DOxImagerInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;
  Int32 scope = IMAGER_SCOPE_ANY;
  std::string category;
  bool fullFrame = false;
};

class C4DOxImagers : public AbstractOxNodeEntries {
public:
  static C4DOxImagers* GetInstance(bool build);
  Int32 GetNodeType() const override { return OX_NODE_IMAGER; }
  NodeEntryInfo* CreateInfo(const char* name) override { return new C4DOxImagerInfo(name); }
  void ReadMetadata(NodeEntryInfo* info, const OtNodeEntry* entry) override;
  // Grouped by category (uncategorised last), separators between groups.
  void FillChoiceList(BaseContainer* choices) override;

  // ---- the chain (outputs are appended to, never cleared) ----
  static void CollectImagerChain(BaseDocument* doc, std::vector<BaseVideoPost*>& out, bool filterDriver,
                                 BaseObject* driver, Int32 scope, bool skipDisabled);
  static void CollectImagerChainChecked(BaseDocument* doc, std::vector<BaseVideoPost*>& out, bool filterDriver,
                                        BaseObject* driver, Int32 scope, bool skipDisabled);
  static void GetImagerChain(BaseDocument* doc, std::vector<BaseVideoPost*>& out);
  static void CollectDisplayImagers(BaseDocument* doc, std::vector<BaseVideoPost*>& out, Int32 scope,
                                    bool skipDisabled);
  static void CollectDriverImagers(BaseDocument* doc, BaseObject* driver, std::vector<BaseVideoPost*>& out);
  // The imager video posts of the document's active render settings, in list order, that accept takes.
  static void CollectImagersWhere(BaseDocument* doc, const std::function<bool(BaseVideoPost*)>& accept,
                                  std::vector<BaseVideoPost*>& out);
  // Removes the current chain (the undo step owns the removed posts; posts of the new
  // chain are moved, not freed) and appends the given posts in order.
  static void ReplaceImagerChain(BaseDocument* doc, const std::vector<BaseVideoPost*>& imagers);

  // ---- layer selections ----
  static String GetLayerSelection(BaseList2D* imager);
  static bool ImagerSelectsAov(BaseList2D* imager, const String& aovName);
  static bool ImagerAffectsAov(BaseList2D* imager, const String& aovName);
  static void CollectAovImagers(BaseDocument* doc, BaseObject* driver, const String& aovName,
                                std::vector<BaseVideoPost*>& out);
  static void CollectSelectingImagers(BaseDocument* doc, const String& aovName, std::vector<BaseVideoPost*>& out);
  static std::vector<OstrelAovData> FilterAovData(BaseList2D* imager, const std::vector<OstrelAovData>& layers);
  // With denoisersOnly, the light mixer's output is left out.
  static std::vector<OstrelAovData> CollectImagerAovData(BaseDocument* doc, BaseObject* driver,
                                                         const std::vector<OstrelAovData>& layers,
                                                         bool denoisersOnly = false);
};

// Either element of an imager, or null.
BaseVideoPost* GetImagerVideoPost(BaseList2D* element);
BaseShader* GetImagerShader(BaseList2D* element);
BaseContainer* GetImagerSettings(BaseList2D* element);
String GetImagerName(BaseList2D* element);
bool ImagerAppliesToDriver(BaseList2D* element, BaseObject* driver);

// The results of MatchSelectionTerm.
enum : Int32 {
  SELECTION_TERM_NO_MATCH = 0,
  SELECTION_TERM_MATCH = 1,
  SELECTION_TERM_MALFORMED = 2,
};
// Matches one selection term against a name: a SELECTION_TERM_* result.
Int32 MatchSelectionTerm(RegularExprParser* parser, const std::string& term, const std::string& name);
