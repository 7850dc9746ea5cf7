/*
 * Records what is drawn into a 3D view instead of rendering it, and gives documents their views
 * and takes. A draw method starts a record with the view's current matrix and pen, adds its
 * arguments and appends it, which also works out the world positions. Matrix and pen therefore
 * have to be set before the draw they are meant for. Test functions read the records back, run an
 * object's draw pass and move its handles. Views and take data are created when a document is
 * first asked for them.
 */
#include "c4d_basedraw.h"

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_gedata.h"
#include "c4d_hosttypes.h"
#include "c4d_nodedata.h"
#include "c4d_takes.h"
#include "host_testing_views.h"

struct ViewDrawRecord {
  std::vector<hosttest::ViewDrawCall> calls;
  Int32 handleUnderMouse = -1;
};

// The way for free functions in this file to reach the members of BaseDraw. Begin copies the
// matrix and pen, so changing them later leaves earlier records as they were.
struct ViewDrawAccess {
  static ViewDrawRecord& Record(const BaseDraw* bd) { return *bd->_record; }
  static hosttest::ViewDrawCall Begin(const BaseDraw* bd, hosttest::ViewDrawCall::Kind kind) {
    hosttest::ViewDrawCall call;
    call.kind = kind;
    call.matrix = bd->_matrix;
    call.pen = bd->_pen;
    return call;
  }
};

namespace {
// Adds one world point per recorded point, in the same order, so it must run after the points are
// filled in. With a matrix that only moves by (10, 0, 0), point (1, 0, 0) gives (11, 0, 0).
void Append(const BaseDraw* bd, hosttest::ViewDrawCall call) {
  for (const Vector& p : call.points) call.worldPoints.push_back(call.matrix * p);
  ViewDrawAccess::Record(bd).calls.push_back(std::move(call));
}
}  // namespace

Vector GetViewColor(Int32 id) {
  switch (id) {
    case VIEWCOLOR_HANDLES:
      return Vector(0.9, 0.6, 0.0);
    case VIEWCOLOR_ACTIVEBOX:
      return Vector(1.0, 0.55, 0.1);
    case VIEWCOLOR_ACTIVEHANDLE:
      return Vector(1.0, 1.0, 0.0);
    default:
      return Vector(1.0, 1.0, 1.0);
  }
}

BaseDraw::BaseDraw() : _record(std::make_unique<ViewDrawRecord>()) {
  _settings.SetBool(BASEDRAW_DATA_SHOWBACKGROUND, true);
  _settings.SetBool(BASEDRAW_DATA_NOLIGHTPREVIEW, false);
}

BaseDraw::~BaseDraw() { BaseObject::Free(_editorCamera); }

// The link is asked for an Obase, which is what the cast relies on.
BaseObject* BaseDraw::GetSceneCamera(const BaseDocument* doc) const {
  BaseList2D* camera = _sceneCamera.GetLink(doc, Obase);
  return static_cast<BaseObject*>(camera);
}

void BaseDraw::SetSceneCamera(BaseObject* camera) { _sceneCamera.SetLink(camera); }

// Created on first use and then kept, so callers get the same camera each time. The view owns it
// and frees it in its destructor, unlike the scene camera, which is only linked.
BaseObject* BaseDraw::GetEditorCamera() const {
  if (!_editorCamera) _editorCamera = BaseObject::Alloc(Ocamera);
  return _editorCamera;
}

Bool BaseDraw::IsViewOpen(const BaseDocument* doc) const { return doc && _open; }

// Looks only at the first level of the id. A setting that was never stored gives empty data and
// false, so callers can tell it from a stored zero.
Bool BaseDraw::GetParameter(const DescID& id, GeData& data, DESCFLAGS_GET) const {
  const GeData* value = _settings.GetDataPointer(id[0].id);
  data = value ? *value : GeData();
  return value != nullptr;
}

Bool BaseDraw::SetParameter(const DescID& id, const GeData& data, DESCFLAGS_SET) {
  _settings.SetData(id[0].id, data);
  return true;
}

// Stays in force for all later draws until it is set again or SetMatrix_Screen resets it. The
// object argument plays no part.
void BaseDraw::SetMatrix_Matrix(BaseObject*, const Matrix& mg) { _matrix = mg; }

void BaseDraw::SetPen(const Vector& color, Int32) { _pen = color; }

void BaseDraw::DrawLine(const Vector& p1, const Vector& p2, Int32 flags) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Line);
  call.flags = flags;
  call.points = {p1, p2};
  Append(this, std::move(call));
}

// With the identity matrix the recorded world points equal the points passed in.
void BaseDraw::SetMatrix_Screen() { _matrix = Matrix(); }

void BaseDraw::DrawLine2D(const Vector& p1, const Vector& p2) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Line2D);
  call.points = {p1, p2};
  Append(this, std::move(call));
}

namespace {
BaseObject* g_scriptedPick = nullptr;
std::vector<Int32> g_pickQueries;
}  // namespace

// Ignores the view and document and returns the scripted object wherever the point lies. Each
// query adds three numbers to the log.
BaseObject* PickObjectInView(BaseDraw*, BaseDocument*, Int32 x, Int32 y, Int32 radius) {
  g_pickQueries.insert(g_pickQueries.end(), {x, y, radius});
  return g_scriptedPick;
}

namespace hosttest {
// Clearing the log limits ViewPickQueries to the picks made since this call. The object is not
// owned, so script null before it is freed.
void ScriptViewPick(BaseObject* object) {
  g_scriptedPick = object;
  g_pickQueries.clear();
}
std::vector<Int32> ViewPickQueries() { return g_pickQueries; }
}  // namespace hosttest

// The matrix gives the centre in off and two radius vectors in v1 and v2. The recorded points are
// the centre and the ends of both vectors.
void BaseDraw::DrawCircle(const Matrix& m) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Circle);
  call.circle = m;
  call.worldCircle = _matrix * m;
  call.points = {m.off, m.off + m.v1, m.off + m.v2};
  Append(this, std::move(call));
}

void BaseDraw::DrawHandle(const Vector& p, DRAWHANDLE style, Int32 flags) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Handle);
  call.flags = flags;
  call.handleStyle = style;
  call.points = {p};
  Append(this, std::move(call));
}

void BaseDraw::DrawTexture(const BaseBitmap* bitmap, const Vector* points, const Vector* colors,
                           const Vector* normals, const Vector* uvws, Int32 pointCount, DRAW_ALPHA alphaMode,
                           Int32 flags) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Texture);
  call.flags = flags;
  call.bitmap = bitmap;
  call.alphaMode = alphaMode;
  // The count is forced to a triangle or a quad: 2 becomes 3 and 7 becomes 4. Arrays that are
  // passed must hold at least that many entries.
  call.pointCount = pointCount < 3 ? 3 : (pointCount > 4 ? 4 : pointCount);
  for (Int32 i = 0; i < call.pointCount; ++i) {
    if (points) call.points.push_back(points[i]);
    // Missing colours, normals and uvws are filled with default vectors so that they stay in step
    // by index. Missing points are left out instead.
    call.colors.push_back(colors ? colors[i] : Vector());
    call.normals.push_back(normals ? normals[i] : Vector());
    call.uvws.push_back(uvws ? uvws[i] : Vector());
  }
  Append(this, std::move(call));
}

void BaseDraw::DrawPolygon(const Vector* points, const Vector* colors, Bool isQuad) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Polygon);
  call.value = isQuad ? 1 : 0;
  call.pointCount = 4;
  // Four entries are read even for a triangle, so the arrays need four. Only value tells the two
  // shapes apart.
  for (Int32 i = 0; i < 4; ++i) {
    if (points) call.points.push_back(points[i]);
    call.colors.push_back(colors ? colors[i] : Vector());
  }
  Append(this, std::move(call));
}

void BaseDraw::DrawPoly(const Vector* points, const Vector* colors, const Vector* normals, Int32 pointCount,
                        Int32 flags) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Poly);
  call.flags = flags;
  call.pointCount = pointCount < 3 ? 3 : (pointCount > 4 ? 4 : pointCount);
  for (Int32 i = 0; i < call.pointCount; ++i) {
    if (points) call.points.push_back(points[i]);
    call.colors.push_back(colors ? colors[i] : Vector());
    call.normals.push_back(normals ? normals[i] : Vector());
  }
  Append(this, std::move(call));
}

// The arrays are flat x, y, z triples: point 2 is read from entries 6, 7 and 8. Normals are read
// only together with points, while colours have their own count. The recorded count is the one
// passed, even when points is null.
void BaseDraw::DrawPointArray(Int32 count, const Float32* points, const Float32* colors, Int32 colorCount,
                              const Float32* normals) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::PointArray);
  call.pointCount = count;
  for (Int32 i = 0; points && i < count; ++i) {
    call.points.emplace_back(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    if (normals) call.normals.emplace_back(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]);
  }
  for (Int32 i = 0; colors && i < colorCount; ++i)
    call.colors.emplace_back(colors[3 * i], colors[3 * i + 1], colors[3 * i + 2]);
  Append(this, std::move(call));
}

void BaseDraw::EndPolygons() { Append(this, ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::EndPolygons)); }

void BaseDraw::SetShadingState(Int32 state) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::ShadingState);
  call.value = state;
  Append(this, std::move(call));
}

// The index is stored per view, so every object asked about the same view gets the same answer.
Int32 BaseObject::GetHighlightHandle(BaseDraw* bd) const {
  return bd ? ViewDrawAccess::Record(bd).handleUnderMouse : -1;
}

namespace hosttest {

std::vector<ViewDrawCall> ViewDrawCalls(const BaseDraw* bd) {
  return bd ? ViewDrawAccess::Record(bd).calls : std::vector<ViewDrawCall>{};
}

void ClearViewDrawCalls(BaseDraw* bd) {
  if (bd) ViewDrawAccess::Record(bd).calls.clear();
}

void SetHandleUnderMouse(BaseDraw* bd, Int32 index) {
  if (bd) ViewDrawAccess::Record(bd).handleUnderMouse = index;
}

// A null view falls back to the active view of the object's document. The pass is skipped without
// an object, a view or node data derived from ObjectData.
DRAWRESULT DrawObjectPass(BaseObject* op, DRAWPASS pass, BaseDraw* bd, bool highlighted) {
  if (!op) return DRAWRESULT_SKIP;
  BaseDocument* doc = op->GetDocument();
  if (!bd && doc) bd = doc->GetActiveBaseDraw();
  auto* data = dynamic_cast<ObjectData*>(op->GetNodeData());
  if (!bd || !data) return DRAWRESULT_SKIP;
  BaseDrawHelp help(bd, doc);
  help.SetHighlighted(highlighted);
  return data->Draw(op, pass, bd, &help);
}

HandleInfo GetObjectHandle(BaseObject* op, Int32 index) {
  HandleInfo info;
  if (auto* data = op ? dynamic_cast<ObjectData*>(op->GetNodeData()) : nullptr) data->GetHandle(op, index, info);
  return info;
}

Int32 GetObjectHandleCount(BaseObject* op) {
  auto* data = op ? dynamic_cast<ObjectData*>(op->GetNodeData()) : nullptr;
  return data ? data->GetHandleCount(op) : 0;
}

// Moves a handle as a mouse drag would: fetches its info, works out the new position in the
// object's space and hands it to SetHandle.
bool DragHandle(BaseObject* op, Int32 index, const Vector& worldPoint) {
  auto* data = op ? dynamic_cast<ObjectData*>(op->GetNodeData()) : nullptr;
  if (!data) return false;
  HandleInfo info;
  data->GetHandle(op, index, info);
  // The inverse of the object's global matrix turns the world point into a local one, the space
  // that the handle's position and direction are used in below.
  const Vector local = ~op->GetMg() * worldPoint;
  Vector p = local;
  const Float length2 = info.direction.GetSquaredLength();
  // A handle with a direction slides only along its line, so the point is projected onto it.
  // Dividing by the squared length allows any direction length: position 0, direction (2, 0, 0)
  // and point (6, 5, 0) give 12 / 4 = 3 and so (6, 0, 0). A zero direction leaves the point free.
  if (length2 > 0.0) p = info.position + info.direction * (Dot(local - info.position, info.direction) / length2);
  data->SetHandle(op, index, p, info);
  return true;
}

}  // namespace hosttest

// Created on first request, also from a const document, and then shared by all callers. Rendering
// uses this same view.
BaseDraw* BaseDocument::GetActiveBaseDraw() const {
  if (!_view) _view = std::make_shared<BaseDraw>();
  return _view.get();
}

BaseDraw* BaseDocument::GetRenderBaseDraw() const { return GetActiveBaseDraw(); }

// Index 0 is the active view and the extra views follow from 1. With two extras, index 2 returns
// the second and 3 returns null.
BaseDraw* BaseDocument::GetBaseDraw(Int32 index) const {
  if (index == 0) return GetActiveBaseDraw();
  if (index < 0 || index > static_cast<Int32>(_extraViews.size())) return nullptr;
  return _extraViews[static_cast<size_t>(index) - 1].get();
}

Int32 BaseDocument::GetBaseDrawCount() const { return 1 + static_cast<Int32>(_extraViews.size()); }

struct DocumentViewAccess {
  static void SetViewCount(BaseDocument* doc, Int32 count) {
    // The active view is part of the count: 3 asks for two extras, and 1 or less for none.
    // Shrinking drops views from the end, and views that remain keep their state.
    const size_t extra = count > 1 ? static_cast<size_t>(count) - 1 : 0;
    doc->_extraViews.resize(extra);
    // Growing the list adds null pointers, which are filled here so that GetBaseDraw finds a view
    // in each slot.
    for (auto& view : doc->_extraViews)
      if (!view) view = std::make_shared<BaseDraw>();
  }
};

namespace hosttest {
void SetViewCount(BaseDocument* doc, Int32 count) {
  if (doc) DocumentViewAccess::SetViewCount(doc, count);
}
}  // namespace hosttest

TakeData* BaseDocument::GetTakeData() const {
  if (!_takes) _takes = std::make_shared<TakeData>();
  return _takes.get();
}

BaseTake* BaseTake::Alloc() { return new BaseTake(Otake); }

void BaseTake::Free(BaseTake*& take) {
  if (!take) return;
  // The take leaves its tree before it is deleted, so the tree keeps no pointer to it. The
  // caller's pointer is cleared as well.
  take->Remove();
  delete take;
  take = nullptr;
}

C4DAtom* BaseTake::MakeEmptyCopy() const { return new BaseTake(_type); }

// The main take is the root that AddTake inserts under by default and that SetCurrentTake checks
// against.
TakeData::TakeData() : _main(BaseTake::Alloc()) { _main->SetName(String("Main")); }

TakeData::~TakeData() { BaseTake::Free(_main); }

Bool TakeData::SetCurrentTake(BaseTake* take) {
  if (!take) return false;
  // Climbs to the root to make sure the take belongs to this tree. One from elsewhere is refused
  // and the current take stays as it was; the main take itself passes.
  const GeListNode* top = take;
  while (top->GetUp()) top = top->GetUp();
  if (top != _main) return false;
  _current = take;
  return true;
}

// The new take becomes the last child of the parent, or of the main take when parent is null. It
// does not become the current take.
BaseTake* TakeData::AddTake(const String& name, BaseTake* parent) {
  BaseTake* take = BaseTake::Alloc();
  take->SetName(name);
  take->InsertUnderLast(parent ? parent : _main);
  return take;
}
