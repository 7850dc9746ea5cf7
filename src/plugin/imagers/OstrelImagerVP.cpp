/*
 * Keeps an imager video post paired with its shader. Init creates the shader if there is none, and
 * LinkShader then points the stored link at the first shader. The same step runs after a copy and
 * on the relink message, so the link follows the shader actually owned. Selected requests go
 * straight to the shader, while other messages end in the base class.
 */
#include "plugin/imagers/OstrelImagerVP.h"

#include "c4d_baseshader.h"
#include "c4d_memory.h"
#include "plugin/imagers/OstrelImager.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/host/NodeUniqueId.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// The copy flag that keeps the unique ids of copied imagers (an undo copy).
constexpr Int32 kCopyKeepsIdentity = 0x1000;

// A link that already matches is not written again. Without a shader the link is set to null.
void LinkShader(BaseList2D* videoPost) {
  BaseContainer* bc = videoPost->GetDataInstance();
  BaseShader* shader = videoPost->GetFirstShader();
  if (bc->GetLink(IMAGER_VP_SHADER_LINK, nullptr) == shader && shader) return;
  bc->SetLink(IMAGER_VP_SHADER_LINK, shader);
}

// Setting the kind is not in this list, so such a request sent to the video post goes to the base
// class and not to the shader.
bool IsPassedToShader(Int32 code) {
  return code == OSTREL_REQUEST_GROUP_RENAMED || code == OSTREL_REQUEST_GROUP_ADDED ||
         code == OSTREL_REQUEST_GROUP_REMOVED || code == OSTREL_REQUEST_LUT_CHOICES;
}

}  // namespace

NodeData* OstrelImagerVP::Alloc() { return NewObjClear<OstrelImagerVP>(); }

Bool OstrelImagerVP::Init(GeListNode* node, Bool isCloneInit) {
  auto* videoPost = static_cast<BaseList2D*>(node);
  // A node that already has a shader keeps it. If allocation fails, Init still goes on, with an
  // empty link.
  if (!videoPost->GetFirstShader())
    if (BaseShader* shader = BaseShader::Alloc(kOstrelImagerShaderId)) {
      videoPost->InsertShader(shader);
      videoPost->SetName(shader->GetName());
    }
  LinkShader(videoPost);
  return VideoPostData::Init(node, isCloneInit);
}

Bool OstrelImagerVP::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
                            AliasTrans* trans) const {
  if (snode && dnode) {
    auto* copy = static_cast<BaseList2D*>(dnode);
    copy->SetName(static_cast<const BaseList2D*>(snode)->GetName());
    // With the bit set the copy keeps its id; with it clear the copy gets one of its own, so two
    // imagers do not share an id.
    if (!(flags & kCopyKeepsIdentity)) AssignNewNodeUniqueId(copy);
    LinkShader(copy);  // the copied link still names the source's shader
  }
  return VideoPostData::CopyTo(dest, snode, dnode, flags, trans);
}

Bool OstrelImagerVP::Message(GeListNode* node, Int32 type, void* data) {
  auto* videoPost = static_cast<BaseList2D*>(node);
  if (type == MSG_OSTREL_REQUEST) {
    auto* request = static_cast<BaseContainer*>(data);
    if (request && IsPassedToShader(request->GetInt32(OSTREL_REQUEST_CODE))) {
      BaseShader* shader = videoPost->GetFirstShader();
      // The shader's result is returned directly and the base class does not see the request. The
      // shader gets the same container, so what it writes there reaches the sender.
      return shader ? shader->Message(type, data) : false;
    }
  } else if (type == kMsgImagerRelink) {
    LinkShader(videoPost);
  }
  return VideoPostData::Message(node, type, data);
}
