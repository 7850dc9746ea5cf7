// The Ostrel render-settings video post (plug-in id 1029988): the render engine of the
// host. So far it holds its render settings' colour-management defaults and the colour
// manager bound to them; its final-render execution comes with the render job.
#pragma once
#include "c4d.h"
#include "plugin/OstrelColorManager.h"
#include "plugin/shader/OstrelRequest.h"
#include "plugin/util/PluginIds.h"

class OstrelRenderer : public VideoPostData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelRenderer>(); }
  // Registers the video post with the host.
  static Bool Register();

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  // Answers the colour-manager request and invalidates the colour manager after a change of
  // its settings.
  Bool Message(GeListNode* node, Int32 type, void* data) override;

  OstrelColorManager& GetColorManager() { return colorManager_; }

private:
  bool IsColorManagerSetting(const BaseContainer& settings, Int32 id) const;

  OstrelColorManager colorManager_;
};
