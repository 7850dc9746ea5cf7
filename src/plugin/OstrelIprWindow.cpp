/*
 * Turns the window's camera choice into a camera object, with null when there is no camera to
 * give.
 */
#include "plugin/OstrelIprWindow.h"

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "plugin/render/IPRImageArea.h"
#include "plugin/util/DocumentServices.h"

OstrelIprWindow::OstrelIprWindow() : imageArea_(std::make_unique<IPRImageArea>()) {}

// Defined here, where IPRImageArea is complete; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
OstrelIprWindow::~OstrelIprWindow() = default;

BaseObject* OstrelIprWindow::GetSelectedCamera() const {
  BaseDocument* doc = GetActiveDocument();
  // While the IPR shows in the host's viewport it renders the render view's camera.
  const Int32 value = imageArea_ && imageArea_->viewportMode ? kActiveCamera : cameraValue;
  if (value == kActiveCamera) return GetRenderViewCamera(doc);
  if (value == kDefaultCamera) {
    BaseDraw* view = doc ? doc->GetActiveBaseDraw() : nullptr;
    return view ? view->GetEditorCamera() : nullptr;
  }
  const auto entry = cameraEntries.find(value);
  if (entry == cameraEntries.end()) return nullptr;
  // The Obase filter makes GetLink give null for anything but an object, so the cast holds.
  return static_cast<BaseObject*>(entry->second.link.GetLink(entry->second.document, Obase));
}
