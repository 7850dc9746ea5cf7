/*
 * Two jobs share this code. The registry half reads scope, category and full-frame flag from an
 * entry's metadata and turns the visible entries into a grouped menu. The chain half is static and
 * keeps no state: CollectImagersWhere walks the video posts of the active render settings, and the
 * other collectors pass it a test or filter its result. They reach an imager's settings through
 * GetImagerSettings, which accepts the video post or its shader. ReplaceImagerChain is the one
 * method here that changes the document.
 */
#include "plugin/registry/C4DOxImagers.h"

#include <algorithm>
#include <map>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_customdata.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/C4DOxDrivers.h"

namespace {

// Groups without a category sort after the named ones.
constexpr const char* kUncategorised = "zzzzz";

// A null result is allowed: ListHas treats it as an empty list.
const InExcludeData* DriverList(const BaseContainer* settings) {
  const GeData& data = settings->GetData(IMAGER_DRIVERS);
  return data.GetCustomDataType<InExcludeData>(CUSTOMDATATYPE_INEXCLUDE_LIST);
}

// True when an element of the list satisfies the predicate.
template <typename Predicate>
bool ListHas(const InExcludeData* list, const BaseDocument* doc, Predicate&& predicate) {
  if (!list) return false;
  // An entry that no longer resolves in the document comes back as null, so predicates must cope
  // with a null element.
  for (Int32 i = 0; i < list->GetObjectCount(); ++i)
    if (predicate(list->ObjectFromIndex(doc, i))) return true;
  return false;
}

// Compares object identity. Without the test on driver, a null driver would equal an unresolved
// list entry and count as listed.
bool ListNames(const InExcludeData* list, const BaseDocument* doc, const BaseObject* driver) {
  return driver && ListHas(list, doc, [driver](const BaseList2D* entry) { return entry == driver; });
}

// Goes by the entry id stored in the driver object, so no particular object has to be known: a
// listed driver set to the display driver matches.
bool ListNamesDisplayDriver(const InExcludeData* list, const BaseDocument* doc) {
  return ListHas(list, doc, [](const BaseList2D* entry) {
    return entry && entry->GetDataInstance()->GetInt32(DRIVER_OBJECT_ENTRY) == kDisplayDriverEntryId;
  });
}

RenderData* ActiveRenderData(BaseDocument* doc) { return doc ? doc->GetActiveRenderData() : nullptr; }

}  // namespace

// ---- registry ----

C4DOxImagers* C4DOxImagers::GetInstance(bool build) { return Instance<C4DOxImagers>(build); }

// The cast relies on CreateInfo, which makes a C4DOxImagerInfo for this registry. Scope and the
// full-frame flag get their defaults before the lookup; an absent or empty category leaves the
// field as it was, empty on a new info.
void C4DOxImagers::ReadMetadata(NodeEntryInfo* info, const OtNodeEntry* entry) {
  AbstractOxNodeEntries::ReadMetadata(info, entry);
  auto* imager = static_cast<C4DOxImagerInfo*>(info);
  imager->scope = IMAGER_SCOPE_ANY;
  ReadEntryMetaInt(entry, {"c4d_imager_scope", "c4d.imager_scope"}, imager->scope);
  std::string category;
  if (ReadEntryMetaStr(entry, {"c4d_category", "c4d.category"}, category) && !category.empty())
    imager->category = category;
  imager->fullFrame = false;
  ReadEntryMetaBool(entry, {"c4d_imager_fullframe", "c4d.imager_fullframe"}, imager->fullFrame);
}

void C4DOxImagers::FillChoiceList(BaseContainer* target) {
  std::map<std::string, std::vector<const NodeEntryInfo*>> groups;
  {
    std::lock_guard lock(mutex);
    for (const auto& [key, info] : entries) {
      // Skipped before its group is created, so a category with hidden entries alone adds no stray
      // separator.
      if (!info || !info->visible) continue;
      const auto* imager = static_cast<const C4DOxImagerInfo*>(info.get());
      groups[imager->category.empty() ? kUncategorised : imager->category].push_back(info.get());
    }
  }
  bool first = true;
  for (auto& [category, members] : groups) {
    // InsData appends even when id 0 is present already; SetString with id 0 would overwrite the
    // previous separator instead. With A in "post" and B uncategorised, the menu reads A, blank,
    // B.
    if (!first) target->InsData(0, GeData(String()));
    first = false;
    SortByDisplayName(members);
    for (const NodeEntryInfo* info : members) target->SetString(info->id, String(info->GetDisplayName()));
  }
}

// ---- imager elements ----

BaseVideoPost* GetImagerVideoPost(BaseList2D* element) {
  if (!element) return nullptr;
  if (element->GetType() == kOstrelImagerVideoPostId) return static_cast<BaseVideoPost*>(element);
  if (element->GetType() == kOstrelImagerShaderId) {
    // A shader's main element is its owner. The type is checked because a shader can also be owned
    // by something other than an imager video post.
    BaseList2D* owner = element->GetMain();
    return owner && owner->GetType() == kOstrelImagerVideoPostId ? static_cast<BaseVideoPost*>(owner) : nullptr;
  }
  return nullptr;
}

BaseShader* GetImagerShader(BaseList2D* element) {
  if (!element) return nullptr;
  if (element->GetType() == kOstrelImagerVideoPostId) {
    // Looks at the first shader alone: a post with none, or with another type in front, has no
    // settings and drops out of CollectImagerChain.
    BaseShader* shader = element->GetFirstShader();
    return shader && shader->GetType() == kOstrelImagerShaderId ? shader : nullptr;
  }
  if (element->GetType() == kOstrelImagerShaderId) return static_cast<BaseShader*>(element);
  return nullptr;
}

// The result is the shader's own container, not a copy, so writes through it change the imager.
BaseContainer* GetImagerSettings(BaseList2D* element) {
  BaseShader* shader = GetImagerShader(element);
  return shader ? shader->GetDataInstance() : nullptr;
}

String GetImagerName(BaseList2D* element) {
  BaseVideoPost* videoPost = GetImagerVideoPost(element);
  return videoPost ? videoPost->GetName() : String();
}

// A null driver passes in ALL mode alone. A mode that is neither ALL nor LISTED gives false here,
// whereas CollectImagerChain filters by driver in LISTED mode alone.
bool ImagerAppliesToDriver(BaseList2D* element, BaseObject* driver) {
  const BaseContainer* settings = GetImagerSettings(element);
  if (!settings) return false;
  const Int32 mode = settings->GetInt32(IMAGER_DRIVER_MODE);
  if (mode == IMAGER_DRIVER_MODE_ALL) return true;
  if (mode != IMAGER_DRIVER_MODE_LISTED || !driver) return false;
  return ListNames(DriverList(settings), element->GetDocument(), driver);
}

// ---- chain ----

void C4DOxImagers::CollectImagersWhere(BaseDocument* doc, const std::function<bool(BaseVideoPost*)>& accept,
                                       std::vector<BaseVideoPost*>& out) {
  RenderData* renderData = ActiveRenderData(doc);
  if (!renderData) return;
  // The next post is read after accept returns, so accept must not unlink the post it is given.
  for (BaseVideoPost* videoPost = renderData->GetFirstVideoPost(); videoPost; videoPost = videoPost->GetNext())
    if (videoPost->GetType() == kOstrelImagerVideoPostId && accept(videoPost)) out.push_back(videoPost);
}

// With filterDriver and a null driver, imagers in LISTED mode are dropped and the others stay. For
// scope 1 (interactive), imagers of scope 0 and 1 pass and scope 2 fails; asking for scope 0
// passes all three.
void C4DOxImagers::CollectImagerChain(BaseDocument* doc, std::vector<BaseVideoPost*>& out, bool filterDriver,
                                      BaseObject* driver, Int32 scope, bool skipDisabled) {
  CollectImagersWhere(doc, [&](BaseVideoPost* videoPost) {
    if (skipDisabled && videoPost->GetBit(BIT_VPDISABLED)) return false;
    const BaseContainer* settings = GetImagerSettings(videoPost);
    if (!settings) return false;
    if (filterDriver && settings->GetInt32(IMAGER_DRIVER_MODE) == IMAGER_DRIVER_MODE_LISTED &&
        !ListNames(DriverList(settings), doc, driver))
      return false;
    const Int32 imagerScope = settings->GetInt32(IMAGER_SCOPE);
    return scope == IMAGER_SCOPE_ANY || imagerScope == IMAGER_SCOPE_ANY || imagerScope == scope;
  }, out);
}

void C4DOxImagers::CollectImagerChainChecked(BaseDocument* doc, std::vector<BaseVideoPost*>& out, bool filterDriver,
                                             BaseObject* driver, Int32 scope, bool skipDisabled) {
  if (doc) CollectImagerChain(doc, out, filterDriver, driver, scope, skipDisabled);
}

// Applies no filter, so disabled posts and imagers of other drivers or scopes are included.
void C4DOxImagers::GetImagerChain(BaseDocument* doc, std::vector<BaseVideoPost*>& out) {
  if (doc) CollectImagerChain(doc, out, false, nullptr, IMAGER_SCOPE_ANY, false);
}

void C4DOxImagers::CollectDisplayImagers(BaseDocument* doc, std::vector<BaseVideoPost*>& out, Int32 scope,
                                         bool skipDisabled) {
  if (!doc) return;
  std::vector<BaseVideoPost*> chain;
  CollectImagerChain(doc, chain, false, nullptr, scope, skipDisabled);
  for (BaseVideoPost* videoPost : chain) {
    // Not null here, since CollectImagerChain has already dropped posts without settings.
    const BaseContainer* settings = GetImagerSettings(videoPost);
    const Int32 mode = settings->GetInt32(IMAGER_DRIVER_MODE);
    if (mode == IMAGER_DRIVER_MODE_ALL ||
        (mode == IMAGER_DRIVER_MODE_LISTED && ListNamesDisplayDriver(DriverList(settings), doc)))
      out.push_back(videoPost);
  }
}

// Considers neither scope nor the disabled bit, unlike CollectDisplayImagers.
void C4DOxImagers::CollectDriverImagers(BaseDocument* doc, BaseObject* driver, std::vector<BaseVideoPost*>& out) {
  CollectImagersWhere(doc, [driver](BaseVideoPost* videoPost) { return ImagerAppliesToDriver(videoPost, driver); }, out);
}

void C4DOxImagers::ReplaceImagerChain(BaseDocument* doc, const std::vector<BaseVideoPost*>& imagers) {
  RenderData* renderData = ActiveRenderData(doc);
  if (!renderData) return;
  std::vector<BaseVideoPost*> current;
  // The chain is gathered before anything is removed, because unlinking posts during the walk
  // would break GetNext.
  CollectImagerChain(doc, current, false, nullptr, IMAGER_SCOPE_ANY, false);
  for (BaseVideoPost* videoPost : current) {
    // The deletion has to be recorded while the post is still in its list, so that undo can put it
    // back at its place. No undo step is opened here; that is up to the caller.
    const bool recorded = doc->AddUndo(UNDOTYPE_DELETEOBJ, videoPost);
    videoPost->Remove();
    // A recorded post belongs to the undo step, a post of the new chain goes back in; only
    // one that neither keeps is freed here.
    const bool reused = std::find(imagers.begin(), imagers.end(), videoPost) != imagers.end();
    if (!recorded && !reused) BaseVideoPost::Free(videoPost);
  }
  // Posts go to the end of the whole video post list, behind effects of other types: A, B, Effect
  // replaced by B, C gives Effect, B, C. An empty vector just clears the chain.
  for (BaseVideoPost* videoPost : imagers) {
    if (!videoPost) continue;
    doc->AddUndo(UNDOTYPE_NEWOBJ, videoPost);
    renderData->InsertVideoPostLast(videoPost);
  }
}
