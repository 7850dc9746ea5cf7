#include "plugin/OstrelMessage.h"

#include "plugin/util/PluginIds.h"
#include "plugin/util/DocumentServices.h"

namespace {

constexpr Int32 kRequestMessage = 9;
constexpr Int32 kRequestCode = 1000;

// The renderer video post of the active document learns that the release check finished.
void ForwardReleaseInfo(const BaseContainer&) {
  BaseVideoPost* videoPost = FindVideoPost(kRendererVideoPostId, GetActiveDocument());
  if (!videoPost) return;
  BaseContainer request;
  request.SetInt32(kRequestCode, OSTREL_MESSAGE_RELEASE_INFO);
  videoPost->Message(kRequestMessage, &request);
}

// A dialog that deletes itself once its window is gone (the pointer belongs to the message).
void DeleteDialog(const BaseContainer& bc) {
  auto* dialog = static_cast<GeDialog*>(bc.GetVoid(BFM_CORE_PAR2));
  if (dialog) DeleteObj(dialog);
}

struct MessageRow {
  Int32 id;
  Int32 code;
  void (*action)(const BaseContainer&);
};

constexpr MessageRow kMessageRows[] = {
    {kOstrelMessageId, OSTREL_MESSAGE_RELEASE_INFO, ForwardReleaseInfo},
    {kOstrelMessageId, OSTREL_MESSAGE_DELETE_DIALOG, DeleteDialog},
};

}  // namespace

Bool OstrelMessage::CoreMessage(Int32 id, const BaseContainer& bc) {
  const Int32 code = static_cast<Int32>(bc.GetInt64(BFM_CORE_PAR1));
  for (const MessageRow& row : kMessageRows)
    if (row.id == id && row.code == code) row.action(bc);
  return true;
}

Bool OstrelMessage::Register() {
  if (FindPlugin(kOstrelMessageId, PLUGINTYPE_COREMESSAGE)) return true;
  return RegisterMessagePlugin(kOstrelMessageId, String("OstrelMessage"), 0, NewObjClear<OstrelMessage>());
}
