/*
 * Sets up a material's preview data, keeps a link from a copy to the material it came from, and
 * answers the host's preview messages. Init and Read write the preview entry and clear the link,
 * while CopyTo sets the link on the copy. Message hands the link out on request, so code that
 * holds only a preview copy can find its source. Image requests are wrapped and passed on as a
 * plugin message.
 */
#include "plugin/material/OstrelMaterialData.h"

#include "c4d_basedocument.h"
#include "c4d_materialpreview.h"
#include "c4d_materialpreview_messages.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/material/OstrelMaterialPreviewScene.h"
#include "plugin/render/MaterialPreviewRenderer.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/text/PreviewSceneNames.h"

Bool OstrelMaterialData::Init(GeListNode* node, Bool isCloneInit) {
  auto* material = static_cast<BaseList2D*>(node);
  BaseContainer* data = material->GetDataInstance();
  MaterialPreviewData preview;
  preview.SetPreviewType(maxon::MatPreviewUser);
  preview.SetUserScene(String(kDefaultMaterialPreviewScene));
  data->SetData(MATERIAL_PREVIEW_SETTINGS, GeData(CUSTOMDATATYPE_MATPREVIEW, preview));
  // The record holds a pointer to this very node, so each new material needs its own.
  OstrelMatPreviewData record;
  record.material = material;
  data->SetData(kOstrelMatPreviewEntry, GeData(kOstrelMatPreviewDataType, record));
  _previewSource.SetLink(nullptr);
  return MaterialData::Init(node, isCloneInit);
}

Bool OstrelMaterialData::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  if (!MaterialData::Read(node, hf, level)) return false;
  // The preview entry refers to a node and so has to be set afresh once the base class has loaded
  // the container.
  ResetMatPreviewData(static_cast<BaseList2D*>(node));
  _previewSource.SetLink(nullptr);
  return true;
}

Bool OstrelMaterialData::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
                                AliasTrans* trans) const {
  if (auto* target = dynamic_cast<OstrelMaterialData*>(dest)) {
    auto* source = const_cast<BaseList2D*>(static_cast<const BaseList2D*>(snode));
    BaseList2D* kept = GetPreviewSource();
    const bool inActiveDocument = source->GetDocument() && source->GetDocument() == GetActiveDocument();
    // A source in the active document is linked directly; elsewhere a link it already has is
    // passed on. If A in the scene is copied to B outside it and B to C, both B and C link to A.
    target->_previewSource.SetLink(!inActiveDocument && kept ? kept : source);
  }
  return MaterialData::CopyTo(dest, snode, dnode, flags, trans);
}

Bool OstrelMaterialData::Message(GeListNode* node, Int32 type, void* data) {
  auto* material = static_cast<BaseMaterial*>(node);
  switch (type) {
    case MSG_OSTREL_REQUEST:
      if (auto* request = static_cast<BaseContainer*>(data);
          request && request->GetInt32(OSTREL_REQUEST_CODE) == OSTREL_REQUEST_PREVIEW_SOURCE)
        request->SetVoid(OSTREL_REQUEST_ANSWER1, GetPreviewSource());
      break;
    case MATPREVIEW_PREPARE_SCENE:
      // Without data the message fails, as it does when the scene cannot be prepared.
      return data && PreparePreviewScene(material, *static_cast<MatPreviewPrepareScene*>(data));
    case MATPREVIEW_GET_OBJECT_INFO:
      if (auto* info = static_cast<MatPreviewObjectInfo*>(data)) {
        info->bHandlePreview = true;
        info->bNeedsOwnScene = true;
        info->bNoStandardScene = false;
        info->lFlags = MATPREVIEW_FLAG_HIDE_ANIMATE | MATPREVIEW_FLAG_HIDE_SCENE_SETTINGS;  // 36
      }
      return true;
    case MATPREVIEW_FREE_PREVIEW:
    case MATPREVIEW_MODIFY_CACHE_SCENE:
    case MATPREVIEW_GET_PREVIEW_ID: return true;
    case MATPREVIEW_GENERATE_IMAGE: {
      // The message lives on the stack, so a receiver must not keep its address after the call.
      MaterialPreviewRenderMessage message{material, static_cast<MaterialPreviewRenderRequest*>(data)};
      GePluginMessage(kMaterialPreviewRenderMessage, &message);
      break;
    }
    default: break;
  }
  return MaterialData::Message(node, type, data);
}

Int32 OstrelMaterialData::GetRootShaderFlags(const BaseList2D*) const { return 0; }

Float OstrelMaterialData::GetPreviewScale(const BaseList2D*) const { return 1.0; }
