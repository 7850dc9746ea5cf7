// The IPR window's camera list (combo box 1022): the render view's camera, the editor camera,
// every camera object of the document under a stable number kept in the camera, and the
// left and right eyes of stereo cameras while the document renders stereoscopically.
#include <algorithm>
#include <string>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "plugin/util/host/NodeUniqueId.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/files/PluginFolders.h"

namespace {

// New camera numbers start above this.
constexpr Int32 kFirstCameraNumber = 100000;

// Derives the value from the camera's number, so nothing more is stored in the camera: number
// 100001 and "_left" hash the text "100001_left". An eye therefore stays selectable after a refill
// as long as the number stays.
Int32 EyeValue(Int32 number, const char* eye) {
  return static_cast<Int32>(HashName((std::to_string(number) + eye).c_str()));
}

// Answers 0 for null and for camera types other than Ocamera, which also guards the cast. The
// document must not be null.
Int32 StereoViewCount(BaseDocument* doc, BaseObject* camera) {
  if (!camera || camera->GetType() != Ocamera) return 0;
  return static_cast<CameraObject*>(camera)->GetStereoCameraCount(doc, doc->GetRenderBaseDraw(),
                                                                  doc->GetActiveRenderData());
}

Int32 DirtyCount(BaseObject* camera) { return static_cast<Int32>(camera->GetDirty(DIRTYFLAGS_ALL)); }

}  // namespace

// Only appends to the combo, so its children must be freed first, as RefreshCameraList does.
void OstrelIprWindow::FillCameraList() {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  AddChild(kCameraCombo, kActiveCamera, String("<active camera>"));
  AddChild(kCameraCombo, kDefaultCamera, String("<default camera>"));
  ObjectArray cameras;
  CollectObjectsOfType(cameras, Ocamera, true, doc);
  const bool stereo = IsStereoEnabled(doc);

  Int32 next = kFirstCameraNumber;
  // Starting from the highest number in use keeps new ones unique: with 0 and 100004 present, the
  // unnumbered camera gets 100005; with no numbers at all the first is 100001.
  for (BaseObject* camera : cameras) next = std::max(next, camera->GetDataInstance()->GetInt32(kNodeUniqueIdKey));

  // Collected apart from cameraEntries, whose old links are still needed below to tell an original
  // from its copy.
  std::map<Int32, CameraEntry> entries;
  for (BaseObject* camera : cameras) {
    BaseContainer* data = camera->GetDataInstance();
    Int32 number = data->GetInt32(kNodeUniqueIdKey);
    bool renumber = number == 0 || entries.count(number) != 0;
    // A copied camera carries the number of the camera it was copied from.
    const auto previous = cameraEntries.find(number);
    if (!renumber && previous != cameraEntries.end()) {
      // The camera listed before under this number keeps it while it is still in the document. If
      // A has 100001 and its copy B comes first in the list, B gets a new number and A stays
      // 100001. If A was deleted, the link gives null and B keeps the number.
      auto* listed = static_cast<BaseObject*>(previous->second.link.GetLink(previous->second.document, Obase));
      renumber = listed && listed != camera && std::find(cameras.begin(), cameras.end(), listed) != cameras.end();
    }
    if (renumber) {
      number = ++next;
      data->SetInt32(kNodeUniqueIdKey, number);
    }
    const String name = camera->GetName();
    AddChild(kCameraCombo, number, name);
    CameraEntry entry;
    entry.document = camera->GetDocument();
    entry.link.SetLink(camera);
    entry.name = name;
    // Read after the number was written, so that write cannot count as a later change.
    entry.dirtyCount = DirtyCount(camera);
    if (stereo && camera->GetType() == Ocamera) {
      const Int32 views = StereoViewCount(doc, camera);
      entry.stereo = views > 1 ? 1 : 0;
      entries[number] = entry;
      if (views > 1) {
        for (const auto& [suffix, label, view] : {std::tuple{"_left", " [left]", 1}, std::tuple{"_right", " [right]", 2}}) {
          const Int32 value = EyeValue(number, suffix);
          AddChild(kCameraCombo, value, String(name.GetUtf8() + label));
          // Both eyes link to the same camera object and differ from its main entry only in view.
          CameraEntry eye = entry;
          eye.view = view;
          entries[value] = eye;
        }
      }
    } else {
      entries[number] = entry;
    }
  }
  ClearCameraEntries();
  cameraEntries = std::move(entries);
  cameraListFlag = stereo;
}

void OstrelIprWindow::RefreshCameraList() {
  Int32 kept = cameraValue;
  GetInt32(kCameraCombo, kept);
  FreeChildren(kCameraCombo);
  FillCameraList();
  LayoutChanged(kCameraCombo);
  // Needs the refilled entries: a camera that is no longer listed falls back to the active camera,
  // and only then does the comparison below report a change.
  SelectCamera(kept);
  Int32 now = kActiveCamera;
  GetInt32(kCameraCombo, now);
  if (now != kept) OnCameraChanged();
}

void OstrelIprWindow::CheckCameraList() {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  if (IsStereoEnabled(doc) != cameraListFlag) {
    RefreshCameraList();
    return;
  }
  for (const auto& [value, entry] : cameraEntries) {
    // An eye shares its camera with the entry of view 0, which is checked anyway.
    if (entry.view != 0) continue;
    auto* camera = static_cast<BaseObject*>(entry.link.GetLink(entry.document, Obase));
    // A changed dirty count alone is not enough: moving a camera raises it but leaves the list
    // right. It only prompts the view count, and the entry is stale if the camera went from one
    // view to several or back.
    const bool stale = !entry.document || !camera || !(camera->GetName() == entry.name) ||
                       (camera->GetType() == Ocamera && DirtyCount(camera) != entry.dirtyCount &&
                        (StereoViewCount(doc, camera) > 1) != (entry.stereo != 0));
    if (stale) {
      RefreshCameraList();
      // The refresh replaced cameraEntries, so the loop must not go on over it.
      return;
    }
  }
}

void OstrelIprWindow::SelectCamera(Int32 value) {
  bool listed = value == kActiveCamera || value == kDefaultCamera;
  if (!listed) {
    const auto entry = cameraEntries.find(value);
    // An entry whose camera was deleted since the last fill counts as not listed.
    listed = entry != cameraEntries.end() && entry->second.link.GetLink(entry->second.document, Obase);
  }
  cameraValue = listed ? value : kActiveCamera;
  SetInt32(kCameraCombo, cameraValue);
}

void OstrelIprWindow::ApplyCameraSelection() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  Int32 value = cameraValue;
  GetInt32(kCameraCombo, value);
  if (value == kActiveCamera)
    ipr->SetCamera(nullptr);
  else
    ipr->SetCamera(GetSelectedCamera());
  const auto entry = cameraEntries.find(value);
  // The two eyes share one camera, so the view (1 left, 2 right) tells the image area which is
  // meant. The two fixed choices have no entry and give 0.
  GetImageArea()->stereoMode = entry != cameraEntries.end() ? entry->second.view : 0;
}

void OstrelIprWindow::ClearCameraEntries() { cameraEntries.clear(); }
