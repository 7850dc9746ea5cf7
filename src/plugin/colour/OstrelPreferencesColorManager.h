// The colour manager of code that has a document but no render: the document's renderer
// video post's manager, else one process-wide manager whose settings come from the plug-in
// preferences through a temporary video post.
#pragma once
#include <mutex>
#include <vector>

#include "plugin/colour/OstrelColorManager.h"

class OstrelPreferencesColorManager : public OstrelColorManager {
public:
  // The process-wide manager, made on first use.
  static OstrelPreferencesColorManager& Get();

  ~OstrelPreferencesColorManager() override;
  // Also drops the temporary video post, so that the next query reads the preferences again.
  void Invalidate() override;
  // The temporary video post, made from the preferences on demand; null without preferences.
  BaseVideoPost* GetRenderSettings() override;
  // The host's active document.
  BaseDocument* GetDocument() override;
  // Frees the temporary video post and those Invalidate dropped, and forgets the tables. For
  // the plug-in's end, once no other thread reads them: their values need the plug-in's data
  // types, which the host forgets when the plug-in is gone.
  void FreeVideoPosts();

private:
  std::mutex videoPostMutex_;
  BaseVideoPost* videoPost_ = nullptr;
  // Video posts dropped by Invalidate: another thread may still read one, so they are kept
  // until FreeVideoPosts.
  std::vector<BaseVideoPost*> retiredVideoPosts_;
};

// Copies the colour-management preferences into render settings when the preferences' own
// colour management is switched on.
void ApplyColorPreferencesToSettings(BaseContainer* settings);
// The colour manager of a renderer video post (the video post owns it); null when it does
// not answer.
OstrelColorManager* GetVideoPostColorManager(BaseVideoPost* videoPost);
// The manager of the document's renderer video post, else the preference-driven one. A null
// document means the active one. Never null.
OstrelColorManager* GetDocumentColorManager(BaseDocument* doc);
