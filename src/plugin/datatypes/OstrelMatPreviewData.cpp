/*
 * Carries preview settings between a material's host preview settings and the plug-in's own value
 * in the same container. Init pulls size, type and scene from the host, and ApplyToMaterial pushes
 * them back and asks for a redraw. ResetMatPreviewData stores a value freshly pulled by Init,
 * which GetMatPreviewData then finds.
 */
#include "plugin/datatypes/OstrelMatPreviewData.h"

#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_basematerial.h"
#include "c4d_general.h"
#include "c4d_materialpreview.h"
#include "c4d_materialpreview_library.h"

namespace {

MaterialPreviewData* HostPreviewSettings(BaseList2D* material) {
  return static_cast<MaterialPreviewData*>(
      material->GetDataInstance()->GetCustomDataType(MATERIAL_PREVIEW_SETTINGS, CUSTOMDATATYPE_MATPREVIEW));
}

}  // namespace

void OstrelMatPreviewData::Init(BaseList2D* forMaterial) {
  material = forMaterial;
  size = kDefaultPreviewSize;
  previewType = maxon::MatPreviewUser;
  sceneName = String(kDefaultMaterialPreviewScene);
  // The defaults are set before this return, so a value without a material is still complete.
  if (!material) return;
  const MaterialPreviewData* host = HostPreviewSettings(material);
  if (!host) return;
  // Each setting is read through a local and taken over when its getter reports success; otherwise
  // the default above stays.
  Int32 hostSize = size;
  if (MaterialPreviewGetPreviewSize(*host, hostSize)) size = hostSize;
  Int32 type = previewType;
  if (host->GetPreviewType(type)) previewType = type;
  String scene;
  if (host->GetUserScene(scene)) sceneName = scene;
}

void OstrelMatPreviewData::ApplyToMaterial() const {
  if (!material) return;
  MaterialPreviewData* host = HostPreviewSettings(material);
  if (!host) return;
  MaterialPreviewSetPreviewSize(*host, size);
  host->SetPreviewType(previewType);
  host->SetUserScene(sceneName);
  BaseContainer* data = material->GetDataInstance();
  data->SetData(MATERIAL_PREVIEW_SETTINGS, GeData(CUSTOMDATATYPE_MATPREVIEW, *host));
  data->SetData(kOstrelMatPreviewEntry, GeData(kOstrelMatPreviewDataType, *this));
  material->SetDirty(DIRTYFLAGS_CHILDREN);
  material->Message(MSG_CHANGE);
  // Update belongs to BaseMaterial, so the type check must come before the cast. It runs after the
  // settings are stored, so the new swatch can show them.
  if (material->IsInstanceOf(Mbase)) static_cast<BaseMaterial*>(material)->Update(true, false);
  EventAdd(0);
}

Int32 GetMatPreviewPixelSize(Int32 size) {
  // Choice 2004 gives 150, while 200 is no choice id and gives 90: unlike image previews, a plain
  // number is not taken as pixels.
  const PreviewSizeChoice* choice = FindPreviewSizeChoice(size);
  return choice ? choice->pixels : 90;
}

OstrelMatPreviewData* GetMatPreviewData(BaseList2D* material) {
  if (!material) return nullptr;
  return static_cast<OstrelMatPreviewData*>(
      material->GetDataInstance()->GetCustomDataType(kOstrelMatPreviewEntry, kOstrelMatPreviewDataType));
}

Bool ResetMatPreviewData(BaseList2D* material) {
  if (!material) return false;
  OstrelMatPreviewData value;
  value.Init(material);
  material->GetDataInstance()->SetData(kOstrelMatPreviewEntry, GeData(kOstrelMatPreviewDataType, value));
  return true;
}
