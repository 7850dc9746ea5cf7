/*
 * Turns a host camera into a renderer camera node, one motion key at a time. PrepareMotionKeys
 * creates the key arrays and Export then fills index step of them, so the arrays have to exist
 * first. Within Export the object tag's values go in first, then clipping and the lens-shift
 * window, then one lens writer picked by the tag's entry or by the projection; later writes win.
 * The parallel and fixed views all end in ExportScreenWindow, while the perspective path ends in
 * ExportDepthOfField. Init and StoreDirtySnapshot record the filter map and the focus position
 * that ComputeDirtyFlags compares with later.
 */
#include "plugin/translators/scene/CameraTranslator.h"

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "ox/ox.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/scene/StereoCameraTranslator.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// These are the same projection numbers that Export sends to its parallel and fixed views (1, 2 to
// 7, 12 and 13). The two must stay in step, or a node of one kind would be filled by the writer of
// the other.
bool IsOrthographicProjection(Int32 projection) {
  return (projection >= 1 && projection <= 7) || projection == 12 || projection == 13;
}

// The translation part of a renderer matrix.
void SetTranslation(OtMatrix& m, float x, float y, float z) {
  // Row 3 holds the translation, so the rotation rows 0 to 2 are left as they are.
  m[3][0] = x;
  m[3][1] = y;
  m[3][2] = z;
}

// Touches the first three columns only. The fourth keeps its value, which is why callers start
// from an identity matrix.
void SetRow(OtMatrix& m, int row, float x, float y, float z) {
  m[row][0] = x;
  m[row][1] = y;
  m[row][2] = z;
}

}  // namespace

CameraTranslator::CameraTranslator(BaseList2D* element, RenderContext* context)
    : AbstractTranslator("CameraTranslator", element, context) {}

CameraObject* CameraTranslator::Camera() const {
  BaseList2D* object = GetOverrideObject() ? GetOverrideObject() : GetElement();
  return object && object->IsInstanceOf(Ocamera) ? static_cast<CameraObject*>(object) : nullptr;
}

// The tag is looked up on the override object when there is one, so an override brings its own
// lens settings along.
BaseTag* CameraTranslator::CameraTag() const {
  BaseList2D* object = GetOverrideObject() ? GetOverrideObject() : GetElement();
  return object && object->IsInstanceOf(Obase) ? static_cast<BaseObject*>(object)->GetTag(kOstrelObjectTagId)
                                               : nullptr;
}

BaseDocument* CameraTranslator::RenderDocument() const {
  return GetRenderContext() ? GetRenderContext()->GetDocument() : nullptr;
}

// Asks the entry of the node that exists now, so the answer is false until the node has been made.
bool CameraTranslator::EntryHas(const char* parameter) const {
  OtNode* node = GetNode();
  return node && OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(node), parameter) != nullptr;
}

// The tag's choice of entry wins over the projection. The returned pointer may point into
// _entryName, so it holds only until the next call that assigns that string; GetFilterMapShader
// makes such a call too.
const char* CameraTranslator::GetNodeEntryName() {
  BaseList2D* element = GetElement();
  if (!element) return EntryNames::kPerspCamera;
  if (BaseTag* tag = CameraTag(); tag && tag->GetDataInstance()->GetBool(OSTREL_TAG_USE_CAMERA_ENTRY)) {
    // An entry the registry does not hold gives no name, hence no node.
    _entryName = StringToStdString(C4DOxCameras::GetInstance(true)->GetEntryName(tag->GetDataInstance()->GetInt32(OSTREL_TAG_CAMERA_ENTRY)));
    return _entryName.c_str();
  }
  const Int32 projection = element->GetDataInstance()->GetInt32(CAMERA_PROJECTION);
  return IsOrthographicProjection(projection) ? EntryNames::kOrthoCamera : EntryNames::kPerspCamera;
}

// The link is stored per entry, under the hash of a name such as "persp_camera.filtermap".
// Choosing another entry therefore reads another link, which ComputeDirtyFlags notices as a
// changed shader.
BaseList2D* CameraTranslator::GetFilterMapShader() {
  BaseTag* tag = CameraTag();
  const char* entry = GetNodeEntryName();
  if (!tag || !entry || !*entry) return nullptr;
  return tag->GetDataInstance()->GetLink(ParamIdHash(std::string(entry) + ".filtermap"), RenderDocument());
}

bool CameraTranslator::IsDefaultCamera() const {
  RenderContext* context = GetRenderContext();
  return context && GetElement() && GetElement() == context->PeekDefaultCamera();
}

bool CameraTranslator::RefreshElement() {
  if (IsDefaultCamera()) return false;
  return AbstractTranslator::RefreshElement();
}

String CameraTranslator::GetElementName() {
  // The default camera belongs to no document: no link can resolve it.
  if (IsDefaultCamera()) return GetElement()->GetName();
  return AbstractTranslator::GetElementName();
}

Matrix CameraTranslator::GetGlobalMatrix() {
  // If the source object is gone, the query gives null and the base class's matrix is used
  // instead.
  if (IsDefaultCamera())
    if (BaseObject* source = GetRenderContext()->QueryDefaultCameraTag(true)) return source->GetMg();
  return AbstractTranslator::GetGlobalMatrix();
}

bool CameraTranslator::IsCameraStale() {
  if (IsDefaultCamera()) return GetRenderContext()->QueryDefaultCameraTag(false) == nullptr;
  return IsElementReplaced();
}

void CameraTranslator::Init() {
  BaseList2D* element = GetElement();
  if (!element) return;
  // Remembered so that ComputeDirtyFlags can tell when another shader, or none, is linked.
  _filterMapElement = GetFilterMapShader();
  if (_filterMapElement) AcquireLinkedTranslator(_filterMapElement, false);

  // One eye translator per stereoscopic eye; eyes beyond the new count are released by the
  // relinking that runs this.
  const std::vector<StereoCameraTranslator*> old = std::move(_stereoTranslators);
  // A moved-from vector has no guaranteed content, so it is cleared before the new list is built.
  // This also leaves the list empty on the early return for an element that is no camera.
  _stereoTranslators.clear();
  if (!element->IsInstanceOf(Ocamera)) return;
  BaseDocument* doc = RenderDocument();
  const Int32 count = static_cast<CameraObject*>(element)->GetStereoCameraCount(
      doc, doc ? doc->GetRenderBaseDraw() : nullptr, doc ? doc->GetActiveRenderData() : nullptr);
  for (Int32 i = 0; i < count; ++i) {
    // Eyes are matched by index. With two old eyes and a count of three, eyes 0 and 1 keep their
    // translators and only eye 2 is made.
    StereoCameraTranslator* eye = i < static_cast<Int32>(old.size()) ? old[i] : nullptr;
    if (!eye) {
      eye = new StereoCameraTranslator(element, GetRenderContext(), i);
      // The camera object keeps mapping to this translator.
      eye->SetRegistered(false);
    }
    // Kept eyes are linked again as well as new ones, because the relinking releases those that
    // are not.
    AddLink(eye, true);
    _stereoTranslators.push_back(eye);
  }
}

// Both the general motion blur and the render setting for camera motion must be on. Export asks
// this before it writes the motion range.
bool CameraTranslator::IsMotionBlurred() {
  return AbstractTranslator::IsMotionBlurred() && GetRenderSetting(RS_CAMERA_MOTION);
}

void CameraTranslator::PrepareMotionKeys(Int32 keyCount) {
  OtNode* node = GetNode();
  if (!node) return;
  // The count is narrowed to eight bits, so it has to stay at 255 or below.
  const auto keys = static_cast<uint8_t>(keyCount);
  // One matrix with a slot per key, zeroed. Each Export call fills only its own slot, so a step
  // that writes no matrix leaves zeros there.
  OxNodeSetArray(node, ParamNames::kMatrix, CreateZeroedOxArray(1, keys, OX_TYPE_MATRIX));
  // Not every camera entry has all three parameters, so each is checked before an array is set for
  // it.
  for (const char* parameter : {"aperture_size", "fov", "focus_distance"})
    if (EntryHas(parameter)) OxNodeSetArray(node, parameter, CreateZeroedOxArray(1, keys, OX_TYPE_FLOAT));
  // The array parameters of the entry that the object tag shows, sized for the keys.
  if (GetHostObject(false))
    ExportObjectTagParameters(keys);
  else
    SharedTagTranslatorUtil()->ExportHostParameters(node, nullptr, keys);
}

// Slides the window of -1 to 1 by twice the offset and keeps its size of 2. Offsets x = 0.25 and y
// = 0.1 give a minimum of (-0.5, -1.2) and a maximum of (1.5, 0.8), so a positive y moves the
// window down.
void CameraTranslator::ExportLensShiftWindow() {
  float x = 0.0f, y = 0.0f;
  GetLensShift(x, y);
  OxNodeSetVec2(GetNode(), "screen_window_min", 2 * x - 1, -1 - 2 * y);
  OxNodeSetVec2(GetNode(), "screen_window_max", 1 + 2 * x, 1 - 2 * y);
}

// Runs once per motion step, with step as the key index. Values that have no keys are written at
// step 0 only.
void CameraTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseList2D* element = GetElement();
  RenderContext* context = GetRenderContext();
  if (!node || !element || !context) return;
  const uint64_t started = OxProfileCounter();
  const BaseContainer* settings = element->GetDataInstance();
  const Float scale = context->GetUnitScale();
  BaseTag* tag = CameraTag();

  // What the camera's object tag sets for its entry (the lenses without a writer of their
  // own take all but the matrix from it), its attributes and ids. It goes first: the tag
  // stores the entry's defaults for the clipping, screen window and motion range too, and the
  // camera's own settings of those win over them.
  ExportUserIds(step);

  // A clipping distance is written only where the camera switches it on; otherwise the value from
  // the tag or the entry stays.
  if (step == 0) {
    if (settings->GetBool(CAMERAOBJECT_NEAR_CLIPPING_ENABLE))
      OxNodeSetFlt(node, "near_clip", static_cast<float>(settings->GetFloat(CAMERAOBJECT_NEAR_CLIPPING) * scale));
    if (settings->GetBool(CAMERAOBJECT_FAR_CLIPPING_ENABLE))
      OxNodeSetFlt(node, ParamNames::kFarClip, static_cast<float>(settings->GetFloat(CAMERAOBJECT_FAR_CLIPPING) * scale));
    if (IsMotionBlurred()) {
      OxNodeSetFlt(node, ParamNames::kMotionStart, static_cast<float>(context->GetShutterStart()));
      OxNodeSetFlt(node, ParamNames::kMotionEnd, static_cast<float>(context->GetShutterEnd()));
    }
    // Has to come before the lens writers: at step 0 ExportScreenWindow replaces this window with
    // one in scene units for the parallel and fixed views.
    ExportLensShiftWindow();
  }

  const Int32 projection = settings->GetInt32(CAMERA_PROJECTION);
  // The same switch decides the entry in GetNodeEntryName, so the writer chosen here fits the node
  // that was made.
  if (tag && tag->GetDataInstance()->GetBool(OSTREL_TAG_USE_CAMERA_ENTRY)) {
    const Int32 entry = tag->GetDataInstance()->GetInt32(OSTREL_TAG_CAMERA_ENTRY);
    if (entry == EntryIds::kPerspCamera) {
      ExportFieldOfView(step);
    } else if (entry == EntryIds::kOrthoCamera) {
      // An orthographic entry chosen in the tag still honours the fixed views. With any other
      // projection, perspective included, it looks through the camera's own matrix.
      if (projection >= 2 && projection <= 7)
        ExportProjectionView(projection, step);
      else
        ExportCameraMatrix(step);
    } else if (entry == EntryIds::kFisheyeCamera) {
      ExportFisheyeLens(step);
    } else if (entry == EntryIds::kCylCamera) {
      ExportCylindricalLens(step);
    } else if (entry == EntryIds::kSphericalCamera) {
      ExportSphericalLens(step);
    } else if (entry == EntryIds::kVrCamera) {
      ExportVrLens(step);
    } else {
      // Entries without a case of their own get the camera's field of view and focus only where
      // they have those parameters.
      ExportGenericLens(step);
    }
  } else if (projection == 1) {
    ExportParallelView(step);
  } else if (projection >= 2 && projection <= 7) {
    ExportProjectionView(projection, step);
  } else if (projection == 12) {
    ExportIsometricView(step);
  } else if (projection == 13) {
    ExportDimetricView(step);
  } else {
    // Takes projection 0 and every number without a branch above, matching the perspective entry
    // that GetNodeEntryName gives for them.
    ExportFieldOfView(step);
  }

  // When the tag sets its own shutter, the values that ExportUserIds stored must not be
  // overwritten by the job's.
  if (step == 0 && !(tag && tag->GetDataInstance()->GetBool(OSTREL_TAG_SHUTTER))) {
    OxNodeSetFlt(node, ParamNames::kShutterStart, static_cast<float>(context->GetShutterStart()));
    OxNodeSetFlt(node, ParamNames::kShutterEnd, static_cast<float>(context->GetShutterEnd()));
  }
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void CameraTranslator::Export(int)", node);
}

// Sets the keyed arrays aside, lets the base class write the tag's values, then puts the arrays
// back. It must run before the lens writer of the same step, which fills its key in the restored
// arrays.
void CameraTranslator::ExportUserIds(Int32 key) {
  // The tag holds plain numbers for the lens values that the camera writes one key per motion
  // step; they would replace the key arrays. A fisheye lens has no angle of the camera's own:
  // its field of view is the tag's.
  OtNode* node = GetNode();
  std::vector<std::pair<const char*, OtArray*>> keyed;
  const bool fovOfTheTag = node && OxNodeIs(node, EntryNames::kFisheyeCamera);
  // Copies are needed because the base export may replace the arrays on the node. They also carry
  // the keys of earlier steps: with two keys, the call for step 1 brings back key 0 before the
  // lens writer adds key 1.
  for (const char* parameter : {"fov", "focus_distance", "aperture_size"})
    if (const OtArray* keys = node ? OxNodeGetArray(node, parameter) : nullptr;
        keys && !(fovOfTheTag && std::string_view(parameter) == "fov"))
      keyed.emplace_back(parameter, OxArrayCopy(keys));
  AbstractTranslator::ExportUserIds(key);
  for (const auto& [parameter, keys] : keyed) OxNodeSetArray(node, parameter, keys);
}

// Tests the entry of the real node, not the projection. Other entries count as having no depth of
// field even when the tag's switch is on.
bool CameraTranslator::IsDepthOfFieldEnabled() {
  BaseTag* tag = CameraTag();
  OtNode* node = GetNode();
  if (!tag || !node) return false;
  if (!OxNodeIs(node, EntryNames::kPerspCamera) && !OxNodeIs(node, EntryNames::kFisheyeCamera)) return false;
  return tag->GetDataInstance()->GetBool(OSTREL_TAG_APERTURE);
}

void CameraTranslator::GetLensShift(float& x, float& y) {
  // Set first, so that a missing element yields a centred window.
  x = y = 0.0f;
  BaseList2D* element = GetElement();
  if (!element) return;
  x = static_cast<float>(element->GetDataInstance()->GetFloat(CAMERAOBJECT_FILM_OFFSET_X));
  y = static_cast<float>(element->GetDataInstance()->GetFloat(CAMERAOBJECT_FILM_OFFSET_Y));
}

float CameraTranslator::GetFieldOfView() {
  CameraObject* camera = Camera();
  if (!camera) return 0.0f;
  const Float focal = camera->GetFocus();
  const Float aperture = camera->GetAperture();
  if (focal <= 0.0) return 0.0f;
  const auto radians = static_cast<float>(2.0 * std::atan(aperture / (2.0 * focal)));
  return static_cast<float>(radians * 180.0 / M_PI);
}

void CameraTranslator::ExportFieldOfView(Int32 step) {
  GetStepMatrix(step);
  if (OtArray* fov = OxNodeGetArray(GetNode(), "fov")) OxArraySetFlt(fov, static_cast<uint32_t>(step), GetFieldOfView());
  ExportDepthOfField(step);
}

void CameraTranslator::ExportGenericLens(Int32 step) {
  GetStepMatrix(step);
  if (EntryHas("fov"))
    if (OtArray* fov = OxNodeGetArray(GetNode(), "fov")) OxArraySetFlt(fov, static_cast<uint32_t>(step), GetFieldOfView());
  // ExportDepthOfField also writes aperture values, so it is skipped altogether for entries
  // without a focus distance.
  if (EntryHas("focus_distance")) ExportDepthOfField(step);
}

// Writes no field of view, so the tag's value, which ExportUserIds lets through for this entry,
// stays in place.
void CameraTranslator::ExportFisheyeLens(Int32 step) {
  GetStepMatrix(step);
  ExportDepthOfField(step);
}

void CameraTranslator::ExportScreenWindow(const OtMatrix& matrix, Int32 step) {
  OtNode* node = GetNode();
  if (!node) return;
  if (OtArray* array = OxNodeGetArray(node, ParamNames::kMatrix)) OxArraySetMtx(array, static_cast<uint32_t>(step), matrix);
  // The window has no motion keys, so one write at the first step serves them all.
  if (step != 0) return;
  BaseList2D* element = GetElement();
  const auto scale = static_cast<float>(GetRenderContext() ? GetRenderContext()->GetUnitScale() : 1.0);
  CameraObject* camera = Camera();
  const auto zoom = static_cast<float>(camera ? camera->GetZoom() : 1.0);
  const auto a = static_cast<float>(element->GetDataInstance()->GetFloat(CAMERAOBJECT_FILM_OFFSET_X));
  const auto b = static_cast<float>(element->GetDataInstance()->GetFloat(CAMERAOBJECT_FILM_OFFSET_Y));
  // The host's parallel views show 1024.4 units across at zoom 1.
  const float h = scale * 5.122f * 100.0f / zoom;
  // At scale 1 and zoom 1, h is 512.2, half of the visible width; zoom 2 halves it to 256.1. A
  // horizontal offset of 0.25 at zoom 1 moves the window from -512.2 and 512.2 to -256.1 and
  // 768.3.
  OxNodeSetVec2(node, "screen_window_min", h * (2 * a - 1), -h * (1 + 2 * b));
  OxNodeSetVec2(node, "screen_window_max", h * (2 * a + 1), h * (1 - 2 * b));
}

// Uses the object's matrix as it stands at the time of the call, so the scene has to be at the
// time of this step. An element that is no object writes nothing.
void CameraTranslator::ExportCameraMatrix(Int32 step) {
  BaseList2D* object = GetOverrideObject() ? GetOverrideObject() : GetElement();
  if (!object || !object->IsInstanceOf(Obase)) return;
  OtMatrix m;
  ConvertMatrixToOx(static_cast<BaseObject*>(object)->GetMg(), m, true,
                    GetRenderContext() ? GetRenderContext()->GetUnitScale() : 1.0);
  ExportScreenWindow(m, step);
}

void CameraTranslator::ExportProjectionView(Int32 projection, Int32 step) {
  switch (projection) {
    case 2: ExportViewFromNegativeX(step); break;
    case 3: ExportViewFromPositiveX(step); break;
    case 4: ExportViewFromPositiveZ(step); break;
    case 5: ExportViewFromNegativeZ(step); break;
    case 6: ExportViewFromPositiveY(step); break;
    case 7: ExportViewFromNegativeY(step); break;
    default: break;
  }
}

// Only the translation along the given axis is replaced; the other two components keep the
// position of the view or the camera. At a unit scale of 0.01 the replaced component becomes 100
// or -100. Distance along the viewing axis does not change the size of a parallel picture.
void CameraTranslator::ExportFixedView(Int32 step, int axis, float sign, bool aboutX, float degrees) {
  const Float scale = GetRenderContext() ? GetRenderContext()->GetUnitScale() : 1.0;
  const float far = static_cast<float>(scale) * 10000.0f;
  OtMatrix m;
  BaseDocument* doc = RenderDocument();
  // A document keeps its views also where no editor shows them (a render from the command line).
  BaseDraw* view = doc ? doc->GetActiveBaseDraw() : nullptr;
  // With a document view, aboutX and degrees go unused, as the orientation comes from that view's
  // camera. They count only in the other branch.
  if (view) {
    // The view's own orientation, pulled far back along the projection's axis.
    BaseObject* viewCamera = view->GetSceneCamera(doc);
    if (!viewCamera) viewCamera = view->GetEditorCamera();
    ConvertMatrixToOx(viewCamera ? viewCamera->GetMg() : Matrix(), m, true, scale);
  } else {
    BaseList2D* object = GetOverrideObject() ? GetOverrideObject() : GetElement();
    const Vector position =
        object && object->IsInstanceOf(Obase) ? static_cast<BaseObject*>(object)->GetMg().off : Vector();
    const auto s = static_cast<float>(scale);
    // The rotation replaces the whole matrix, so the translation has to be set after it.
    m = aboutX ? OxM4RotationX(degrees) : OxM4RotationY(degrees);
    // z flips to the renderer's handedness.
    SetTranslation(m, static_cast<float>(position.x) * s, static_cast<float>(position.y) * s,
                   -static_cast<float>(position.z) * s);
  }
  // Done after both branches, on the converted matrix, so the sign counts in the renderer's axes
  // and not the host's.
  m[3][axis] = sign * far;
  ExportScreenWindow(m, step);
}

// In these six views the side, front and back ones turn about y, while the two along the y axis
// turn about x.
void CameraTranslator::ExportViewFromNegativeX(Int32 step) { ExportFixedView(step, 0, -1.0f, false, 90.0f); }
void CameraTranslator::ExportViewFromPositiveX(Int32 step) { ExportFixedView(step, 0, 1.0f, false, -90.0f); }
void CameraTranslator::ExportViewFromPositiveZ(Int32 step) { ExportFixedView(step, 2, 1.0f, false, 0.0f); }
void CameraTranslator::ExportViewFromNegativeZ(Int32 step) { ExportFixedView(step, 2, -1.0f, false, 180.0f); }
void CameraTranslator::ExportViewFromPositiveY(Int32 step) { ExportFixedView(step, 1, 1.0f, true, -90.0f); }
void CameraTranslator::ExportViewFromNegativeY(Int32 step) { ExportFixedView(step, 1, -1.0f, true, 90.0f); }

// In host units and host handedness; callers apply the unit scale and flip z themselves. Zero when
// there is no object.
Vector CameraTranslator::CameraPosition() const {
  BaseList2D* object = GetOverrideObject() ? GetOverrideObject() : GetElement();
  return object && object->IsInstanceOf(Obase) ? static_cast<BaseObject*>(object)->GetMg().off : Vector();
}

// The position moves by k along each host axis, which in renderer axes is (k, k, -k), parallel to
// the third row. At scale 1 a camera at the origin ends up at (10000, 10000, -10000). The view
// direction is fixed, so the camera's own rotation has no effect.
void CameraTranslator::ExportIsometricView(Int32 step) {
  const auto s = static_cast<float>(GetRenderContext() ? GetRenderContext()->GetUnitScale() : 1.0);
  const float k = s * 10000.0f;
  const Vector p = CameraPosition();
  OtMatrix m = OxM4Identity();
  SetRow(m, 0, -0.7071f, 0.0f, -0.7071f);
  SetRow(m, 1, -0.40825f, 0.8165f, 0.40825f);
  SetRow(m, 2, 0.57735f, 0.57735f, -0.57735f);
  SetTranslation(m, static_cast<float>(p.x) * s + k, static_cast<float>(p.y) * s + k,
                 -(static_cast<float>(p.z) * s + k));
  ExportScreenWindow(m, step);
}

// Pulls the camera back by k along the third row, which has unit length. At scale 1 a camera at
// the origin lands near (-3301, 3300, -8844).
void CameraTranslator::ExportDimetricView(Int32 step) {
  const auto s = static_cast<float>(GetRenderContext() ? GetRenderContext()->GetUnitScale() : 1.0);
  const float k = s * 10000.0f;
  const Vector p = CameraPosition();
  OtMatrix m = OxM4Identity();
  SetRow(m, 0, -0.93685544f, 0.0f, 0.3497169f);
  SetRow(m, 1, 0.1154194f, 0.94396812f, 0.30919662f);
  SetRow(m, 2, -0.33012161f, 0.33003664f, -0.88436168f);
  // The viewing axis in host form: the third row, taken back without the handedness flip.
  Matrix host;
  ConvertMatrixToC4D(m, host, false, 1.0);
  // Only the position's z is negated. The axis was converted without a flip, so it is already in
  // the renderer's direction and is added as it is.
  SetTranslation(m, static_cast<float>(p.x) * s + static_cast<float>(host.v3.x) * k,
                 static_cast<float>(p.y) * s + static_cast<float>(host.v3.y) * k,
                 -static_cast<float>(p.z) * s + static_cast<float>(host.v3.z) * k);
  ExportScreenWindow(m, step);
}

// Writes the focus distance for this key even when depth of field is off; the aperture then
// decides whether anything blurs.
void CameraTranslator::ExportDepthOfField(Int32 step) {
  OtNode* node = GetNode();
  CameraObject* camera = Camera();
  if (!node || !camera) return;
  const auto key = static_cast<uint32_t>(step);
  const Float scale = GetRenderContext() ? GetRenderContext()->GetUnitScale() : 1.0;
  const BaseContainer* settings = camera->GetDataInstance();

  // With a focus object the distance runs along the viewing axis, not straight to it.
  Float distance = settings->GetFloat(CAMERAOBJECT_TARGETDISTANCE);
  // The Obase filter on the link is what makes the cast to BaseObject below valid.
  if (BaseList2D* focus = settings->GetLink(CAMERAOBJECT_TARGETOBJECT, RenderDocument(), Obase)) {
    const Matrix mg = camera->GetMg();
    // Normalizing takes the camera's own scale out of the result. A camera at the origin looking
    // along z, with its focus object at (300, 0, 400), gets 400 and not the straight distance of
    // 500.
    distance = Dot(mg.v3.GetNormalized(), static_cast<BaseObject*>(focus)->GetMg().off - mg.off);
  }
  if (OtArray* array = OxNodeGetArray(node, "focus_distance")) OxArraySetFlt(array, key, static_cast<float>(distance * scale));

  OtArray* aperture = OxNodeGetArray(node, ParamNames::kApertureSize);
  // A zero aperture gives a pinhole with everything sharp. The blade settings are put back to
  // neutral as well, over whatever the tag stored for them.
  if (!IsDepthOfFieldEnabled()) {
    if (aperture) OxArraySetFlt(aperture, key, 0.0f);
    OxNodeSetInt(node, "aperture_blades", 0);
    OxNodeSetFlt(node, "aperture_rotation", 0.0f);
    OxNodeSetFlt(node, "aperture_blade_curvature", 0.0f);
    OxNodeSetFlt(node, "aperture_aspect_ratio", 1.0f);
    return;
  }
  BaseTag* host = GetHostObject(true);
  // Without a tag the key takes the default size from the entry's metadata; if there is none, the
  // key is left as it was.
  if (!host) {
    float fallback = 0.0f;
    if (aperture && OxMetaDataGetFlt(OxNodeGetNodeEntry(node), OtString(ParamNames::kApertureSize), OtString("default"),
                                     &fallback))
      OxArraySetFlt(aperture, key, fallback);
    return;
  }
  // The aperture is the tag's, where the user gives it beside the depth-of-field switch: its
  // size as given or from its f-number; the camera's own f-number in the physical mode.
  const BaseContainer* lens = host->GetDataInstance();
  // Stays in use for a mode other than 0, 1 or 2.
  Float radius = 1.5;
  switch (lens->GetInt32(OSTREL_TAG_FROM_FNUMBER)) {
    case 1: radius = ApertureRadius(RenderDocument(), camera->GetFocus(), lens->GetFloat(OSTREL_TAG_FNUMBER)); break;
    case 2:
      radius = ApertureRadius(RenderDocument(), camera->GetFocus(), settings->GetFloat(CAMERAOBJECT_FNUMBER_PHYSICAL));
      break;
    case 0:
      // The size is stored under a separate id per entry. IsDepthOfFieldEnabled has already
      // limited the node to these two entries.
      if (OxNodeIs(node, EntryNames::kPerspCamera))
        radius = lens->GetFloat(ParamIds::kPerspCameraApertureSize);
      else if (OxNodeIs(node, EntryNames::kFisheyeCamera))
        radius = lens->GetFloat(ParamIds::kFisheyeCameraApertureSize);
      break;
    default: break;
  }
  // The radius is in host units up to here, like the focus distance, and is scaled once on
  // writing.
  if (aperture) OxArraySetFlt(aperture, key, static_cast<float>(radius * scale));
}

Vector CameraTranslator::FocusObjectPosition() {
  CameraObject* camera = Camera();
  if (!camera) return Vector();
  BaseList2D* focus = camera->GetDataInstance()->GetLink(CAMERAOBJECT_TARGETOBJECT, RenderDocument(), Obase);
  return focus ? static_cast<BaseObject*>(focus)->GetMg().off : Vector();
}

// Taken so that ComputeDirtyFlags can see the focus object move, which changes the focus distance
// without any change to the camera itself.
void CameraTranslator::StoreDirtySnapshot() {
  AbstractTranslator::StoreDirtySnapshot();
  // The default camera does not track a focus object.
  _focusObjectPosition = IsDefaultCamera() ? Vector() : FocusObjectPosition();
}

void CameraTranslator::ComputeDirtyFlags() {
  AbstractTranslator::ComputeDirtyFlags();
  // A negative value from the base class would have its bits read as flags, so it is taken as
  // none.
  Int32 flags = GetDirtyFlags() < 0 ? 0 : GetDirtyFlags();
  // Compares the matrix itself, since the default camera takes its position from its source object
  // and not from its own element.
  if (!(flags & kDirtyMatrix) && !MatrixEqual(GetGlobalMatrix(), GetSnapshotMatrix())) flags |= kDirtyMatrix;
  if (!IsDefaultCamera() && FocusObjectPosition() != _focusObjectPosition) flags |= kDirtyData;
  BaseList2D* filterMap = GetFilterMapShader();
  // The stored pointer is only compared here, not followed, because the shader it names may be
  // gone by now.
  if (filterMap != _filterMapElement) {
    flags |= kDirtyData;
  } else if (filterMap) {
    // For an unchanged link, the shader's own translator tells whether the shader changed. Without
    // a translator no flag is added.
    AbstractTranslator* shader = GetRenderContext() ? GetRenderContext()->FindTranslator(filterMap) : nullptr;
    if (shader && (shader->NeedsRebuild() || shader->IsDirtyFor(kDirtySelection))) flags |= kDirtyData;
  }
  SetDirtyFlags(flags);
}
