/*
 * Finds and rebuilds the preview record inside a material's own container.
 */
#include "plugin/customgui/OstrelMatPreviewData.h"

#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_materialpreview.h"

OstrelMatPreviewData* GetMatPreviewData(BaseList2D* material) {
  if (!material) return nullptr;
  return static_cast<OstrelMatPreviewData*>(
      material->GetDataInstance()->GetCustomDataType(kOstrelMatPreviewEntry, kOstrelMatPreviewDataType));
}

Bool ResetMatPreviewData(BaseList2D* material) {
  if (!material) return false;
  // Starts from the defaults. The size is not looked up in the host's settings, so a reset puts it
  // back to 2000.
  OstrelMatPreviewData record;
  record.material = material;
  BaseContainer* data = material->GetDataInstance();
  if (const auto* host = static_cast<const MaterialPreviewData*>(
          data->GetCustomDataType(kHostMatPreviewEntry, CUSTOMDATATYPE_MATPREVIEW))) {
    // Preloaded with the default and taken over only when the host call succeeds; otherwise 1050
    // stays.
    Int32 type = record.previewType;
    if (host->GetPreviewType(type)) record.previewType = type;
    String scene;
    if (host->GetUserScene(scene)) record.sceneName = scene;
  }
  data->SetData(kOstrelMatPreviewEntry, GeData(kOstrelMatPreviewDataType, record));
  return true;
}
