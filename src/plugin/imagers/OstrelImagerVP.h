// The imager video post (1055310): one entry of the render settings' imager stack. It renders
// nothing itself; it carries its imager shader (`OstrelImager`, its first shader, linked
// under 101), the imager's unique id (99887768, see NodeUniqueId.h) and the on/off switch
// (the host's video-post disabled bit). Requests about light groups and the LUT choices are
// passed on to the shader.
#pragma once
#include "c4d.h"

enum : Int32 { IMAGER_VP_SHADER_LINK = 101 };

class OstrelImagerVP : public VideoPostData {
public:
  static NodeData* Alloc();

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode*) override {}
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
              AliasTrans* trans) const override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
};
