/*
 * Lets the host's own camera command create the camera, then sets its projection and attaches the
 * renderer's tag. The tag ends up active, so its settings are what the user sees next. A failure
 * at either step returns false before any tag is activated.
 */
#include "plugin/commands/OstrelCameraCommand.h"
#include "c4d_hosttypes.h"

#include "plugin/commands/CommandSubMenu.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/util/ids/PluginIds.h"

namespace {
constexpr Int32 kPerspectiveProjection = 0;
constexpr Int32 kParallelProjection = 1;

// A new host camera with the given projection, active in the document; null when the host's
// camera command made none.
BaseObject* NewCamera(BaseDocument* doc, Int32 projection) {
  CallCommand(Ocamera);
  // CallCommand returns no object, so the new camera is picked up as the active one; the type
  // check rejects anything else.
  BaseObject* camera = doc ? doc->GetActiveObject() : nullptr;
  if (!camera || camera->GetType() != Ocamera) return nullptr;
  camera->GetDataInstance()->SetInt32(CAMERA_PROJECTION, projection);
  return camera;
}

Bool ActivateTag(BaseDocument* doc, BaseTag* tag) {
  doc->SetActiveTag(tag);
  EventAdd();
  return true;
}

}  // namespace

Bool OstrelCameraCommand::Execute(BaseDocument* doc, GeDialog*) {
  BaseObject* camera = NewCamera(doc, kPerspectiveProjection);
  BaseTag* tag = camera ? camera->MakeTag(kOstrelObjectTagId) : nullptr;
  if (!tag) return false;
  return ActivateTag(doc, tag);
}

Bool OstrelCameraCommand::ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog*) {
  BaseObject* camera = NewCamera(doc, subid == kOrthoCamera ? kParallelProjection : kPerspectiveProjection);
  BaseTag* tag = camera ? camera->MakeTag(kOstrelObjectTagId) : nullptr;
  if (!tag) return false;
  // Picking kOrthoCamera sets parallel projection and writes the type to the tag; kPerspCamera
  // leaves the tag at its defaults, as Execute does.
  if (subid != kPerspCamera) {
    BaseContainer* data = tag->GetDataInstance();
    // The type in the next line goes with this switch, so set both.
    data->SetBool(OSTREL_TAG_USE_CAMERA_ENTRY, true);
    data->SetInt32(OSTREL_TAG_CAMERA_ENTRY, subid);
  }
  return ActivateTag(doc, tag);
}

Bool OstrelCameraCommand::GetSubContainer(BaseDocument*, BaseContainer& submenu, GeDialog*) {
  CommandSubMenu menu("Ostrel Camera");
  BaseContainer cameras;
  // ExecuteSubID stores the picked id as the camera type, so the list's ids have to be entry ids.
  C4DOxCameras::GetInstance(true)->FillChoiceList(&cameras);
  menu.AddChoices(cameras);
  return menu.InsertInto(submenu);
}
