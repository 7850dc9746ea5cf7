#include "plugin/entry/OstrelMessage.h"

#include "ox/ox.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/export/OstrelSceneExportDialog.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/viewport/ViewportTextureCache.h"

namespace {

UInt64 FirstParameter(const BaseContainer& bc) { return static_cast<UInt64>(bc.GetInt64(BFM_CORE_PAR1)); }
void* SecondParameter(const BaseContainer& bc) { return bc.GetVoid(BFM_CORE_PAR2); }

// Shows an exporter's progress text (code 1001) in the scene export window when it is open;
// a null text empties the status line. A buffer belongs to the message whatever its code and
// is freed here, once; only the window's result (1042) carries a number in its place.
// No window object is made for a text: the export's last texts still arrive after the plug-in's
// end has freed the window, and one made then would outlive the host.
void ShowSceneExportProgress(const BaseContainer& bc) {
  const UInt64 code = FirstParameter(bc);
  if (code == kSceneExportResultMessage) return;
  char* text = static_cast<char*>(SecondParameter(bc));
  OstrelSceneExportDialog* dialog = PeekSceneExportDialog();
  if (code == kSceneExportProgressText && dialog && dialog->IsOpen()) dialog->SetStatusText(text ? String(text) : String());
  if (text) OxFree(text);
}

void EndThread(void* payload) {
  auto* thread = static_cast<C4DThread*>(payload);
  if (!thread) return;
  thread->End(true);
  delete thread;
}

// A dialog made with NewObjClear that asked to be deleted once its window was destroyed.
void DestroyDialog(void* payload) {
  auto* dialog = static_cast<GeDialog*>(payload);
  if (dialog) DeleteObj(dialog);
}

void ForwardLatestRelease() {
  BaseVideoPost* renderer = FindVideoPost(kRendererVideoPostId, GetActiveDocument());
  if (!renderer) return;
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, kLatestReleaseCode);
  renderer->Message(MSG_OSTREL_REQUEST, &request);
}

void SetOperatorLink() {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  BaseObject* found = nullptr;
  for (BaseObject* object = doc->GetFirstObject(); object && !found; object = object->GetNext())
    found = FindRenderableOperatorObject(object);
  if (BaseVideoPost* renderer = FindVideoPost(kRendererVideoPostId, doc))
    renderer->GetDataInstance()->SetLink(kOperatorLinkId, found);
}

void UpdateNodeMaterialPreview(void* payload) {
  // Posted by a viewport material asked while a preview scene was loading: now its material
  // is made to refresh. The link is the message's.
  auto* link = static_cast<BaseLink*>(payload);
  if (!link) return;
  if (auto* material = static_cast<BaseMaterial*>(link->ForceGetLink()))
    if (maxon::Error error = OstrelShaderNetwork::ForceNodeMaterialUpdate(material, 0); error.IsError())
      LogError("Failed to force Node Material preview update: %s", error.ToString().GetUtf8().c_str());
  BaseLink::Free(link);
}

void ForwardToImagers(BaseDocument* doc, BaseContainer& change) {
  for (RenderData* rd = doc->GetFirstRenderData(); rd;) {
    for (BaseVideoPost* vp = rd->GetFirstVideoPost(); vp; vp = vp->GetNext()) {
      if (vp->GetType() != kOstrelImagerVideoPostId) continue;
      vp->Message(MSG_OSTREL_REQUEST, &change);
    }
    // Every render settings of the document, children included.
    if (rd->GetDown()) {
      rd = rd->GetDown();
      continue;
    }
    while (rd && !rd->GetNext()) rd = rd->GetUp();
    if (rd) rd = rd->GetNext();
  }
}

void ForwardLightGroupChange(const BaseContainer& bc) {
  const Int32 code = static_cast<Int32>(FirstParameter(bc));
  if (code != kLightGroupRenamedCode && code != kLightGroupAddedCode && code != kLightGroupRemovedCode) return;
  void* payload = SecondParameter(bc);
  if (BaseDocument* doc = GetActiveDocument()) {
    BaseContainer change;
    change.SetInt32(OSTREL_REQUEST_CODE, code);
    change.SetVoid(OSTREL_REQUEST_ARG1, payload);
    ForwardToImagers(doc, change);
  }
  if (!payload) return;
  if (code == kLightGroupRenamedCode)
    delete static_cast<LightGroupRename*>(payload);
  else
    delete static_cast<String*>(payload);
}

}  // namespace

Bool OstrelMessage::CoreMessage(Int32 id, const BaseContainer& bc) {
  switch (id) {
    case kViewportTextureCacheMessage:
      GetViewportTextureCache().Clear();
      break;
    case kSceneExportDialogId:
      ShowSceneExportProgress(bc);
      break;
    case kRendererReloadMessage:
      RequestRendererReload();  // on the main thread now
      break;
    case kOstrelMessageId:
      switch (FirstParameter(bc)) {
        case kEndThreadCode: EndThread(SecondParameter(bc)); break;
        case kLatestReleaseCode: ForwardLatestRelease(); break;
        case kDestroyObjectCode: DestroyDialog(SecondParameter(bc)); break;
        case kOperatorLinkCode: SetOperatorLink(); break;
        case kNodeMaterialPreviewCode: UpdateNodeMaterialPreview(SecondParameter(bc)); break;
        default: break;
      }
      break;
    case kLightManagerId:
      ForwardLightGroupChange(bc);
      break;
    default:
      break;
  }
  return true;
}

BaseObject* FindRenderableOperatorObject(BaseObject* object) {
  if (!object) return nullptr;
  if (object->GetType() == kOstrelOperatorObjectId && IsObjectRenderable(object)) return object;
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext())
    if (BaseObject* found = FindRenderableOperatorObject(child)) return found;
  return nullptr;
}

bool RegisterOstrelMessage() {
  RegisterMessagePlugin(kOstrelMessageId, String(), 0, HandToHost<OstrelMessage>());
  return true;
}
