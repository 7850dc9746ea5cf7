/*
 * Builds a renderer video post on demand, fills it from the preferences and gives it to the base
 * colour manager as its render settings. GetRenderSettings reuses that post until Invalidate or
 * FreeVideoPosts takes it away; the former only moves it to the retired list, the latter frees the
 * list too. One mutex guards the pointer and the list. GetDocumentColorManager chooses between a
 * document's own manager and this shared one.
 */
#include "plugin/colour/OstrelPreferencesColorManager.h"

#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/documents/DocumentServices.h"

OstrelPreferencesColorManager& OstrelPreferencesColorManager::Get() {
  static OstrelPreferencesColorManager manager;
  return manager;
}

OstrelPreferencesColorManager::~OstrelPreferencesColorManager() { FreeVideoPosts(); }

// The base class is invalidated before the lock is taken, because std::mutex is not recursive and
// GetRenderSettings takes the same one.
void OstrelPreferencesColorManager::FreeVideoPosts() {
  OstrelColorManager::Invalidate();
  std::lock_guard lock(videoPostMutex_);
  // The current post joins the retired ones so that one loop frees them all. The base class lets
  // go of its settings before that loop, so it does not keep a freed pointer.
  if (videoPost_) retiredVideoPosts_.push_back(videoPost_);
  videoPost_ = nullptr;
  SetRenderSettings(nullptr);
  for (BaseVideoPost*& videoPost : retiredVideoPosts_) BaseVideoPost::Free(videoPost);
  retiredVideoPosts_.clear();
}

void OstrelPreferencesColorManager::Invalidate() {
  OstrelColorManager::Invalidate();
  std::lock_guard lock(videoPostMutex_);
  if (!videoPost_) return;
  retiredVideoPosts_.push_back(videoPost_);
  videoPost_ = nullptr;
  SetRenderSettings(nullptr);
}

BaseVideoPost* OstrelPreferencesColorManager::GetRenderSettings() {
  std::lock_guard lock(videoPostMutex_);
  if (videoPost_) return videoPost_;
  // Nothing is stored when the preferences or the allocation are missing, so a later call tries
  // again.
  if (!GetOstrelPreferences()) return nullptr;
  videoPost_ = BaseVideoPost::Alloc(kRendererVideoPostId);
  if (!videoPost_) return nullptr;
  ApplyColorPreferencesToSettings(videoPost_->GetDataInstance());
  SetRenderSettings(videoPost_);
  return videoPost_;
}

BaseDocument* OstrelPreferencesColorManager::GetDocument() { return GetActiveDocument(); }

void ApplyColorPreferencesToSettings(BaseContainer* settings) {
  const BaseContainer* preferences = GetOstrelPreferences();
  if (!settings || !preferences || !preferences->GetBool(POSTREL_COLOR_MANAGER_OVERRIDE, false)) return;
  const Int32 kind = preferences->GetInt32(POSTREL_COLOR_MANAGER, 0);
  if (IsKnownColorManagerKind(kind)) settings->SetInt32(kColorManagerKindId, kind);
  // The kind decides how much is copied. Built-in kinds, and the host's kind from host 2024 on,
  // need nothing more than the kind itself; the others also get the view settings, and only OCIO
  // kinds go on to the config file and the space names.
  if (IsBuiltinColorManagerKind(kind) || (IsHostColorManagerKind(kind) && IsHost2024OrLater()))
    return;
  settings->SetString(kDisplayViewId, preferences->GetString(POSTREL_DISPLAY_VIEW));
  settings->SetBool(kApplyDisplayViewId, preferences->GetBool(POSTREL_APPLY_DISPLAY_VIEW, false));
  settings->SetString(kAlternateViewId, preferences->GetString(POSTREL_ALTERNATE_VIEW));
  if (!IsOcioColorManagerKind(kind)) return;
  settings->SetFilename(kOcioConfigId, preferences->GetFilename(POSTREL_OCIO_CONFIG));
  settings->SetString(kOcioNarrowSpaceId, preferences->GetString(POSTREL_OCIO_COLOR_SPACE_NARROW));
  settings->SetString(kOcioLinearSpaceId, preferences->GetString(POSTREL_OCIO_COLOR_SPACE_LINEAR));
  settings->SetString(kOcioRenderingSpaceId, preferences->GetString(POSTREL_OCIO_COLOR_SPACE_RENDERING));
}

// The video post answers by writing its manager into the request container; an answer that was not
// written reads back as null.
OstrelColorManager* GetVideoPostColorManager(BaseVideoPost* videoPost) {
  if (!videoPost) return nullptr;
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, OSTREL_REQUEST_COLOR_MANAGER);
  videoPost->Message(MSG_OSTREL_REQUEST, &request);
  return static_cast<OstrelColorManager*>(request.GetVoid(OSTREL_REQUEST_ANSWER1));
}

OstrelColorManager* GetDocumentColorManager(BaseDocument* doc) {
  if (!doc) doc = GetActiveDocument();
  if (OstrelColorManager* manager = GetVideoPostColorManager(FindVideoPost(kRendererVideoPostId, doc))) return manager;
  return &OstrelPreferencesColorManager::Get();
}
