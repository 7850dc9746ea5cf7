#include "c4d_basedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <numbers>
#include "c4d_basedocument.h"
#include "c4d_bitmap.h"
#include "c4d_baseobject.h"
#include "c4d_gedata.h"
#include "c4d_hosttypes.h"
#include "c4d_nodedata.h"
#include "c4d_takes.h"
#include "host_testing_views.h"
#include "hostapp/view_picture.h"
#include "view_redraw_internal.h"

struct ViewDrawRecord {
  std::vector<hosttest::ViewDrawCall> calls;
  Int32 handleUnderMouse = -1;
  // Drawing goes into the screen plane after SetMatrix_Screen, into world space after
  // SetMatrix_Matrix.
  bool screenSpace = false;
  // What the screen shows: the frame's pixels from its top-left corner (left, top).
  hostapp::ViewPicture picture;
  Int32 pictureLeft = 0, pictureTop = 0;
  // The camera the redraw looks through: world space into the camera's axes, and the pixels
  // a unit spans at a unit's distance (perspective cameras only; other projections draw
  // nothing of world space into the picture).
  bool projects = false;
  Matrix worldToCamera;
  Float pixelsPerUnit = 0.0;
};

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
void Append(const BaseDraw* bd, hosttest::ViewDrawCall call) {
  for (const Vector& p : call.points) call.worldPoints.push_back(call.matrix * p);
  ViewDrawAccess::Record(bd).calls.push_back(std::move(call));
}

constexpr std::uint8_t kViewBackground = 40;

std::uint8_t ColourByte(Float value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// One pixel of the view's picture at a point of the view (pixel centres at + 0.5).
void PutViewPixel(ViewDrawRecord& record, Int32 x, Int32 y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  hostapp::ViewPicture& picture = record.picture;
  const Int32 px = x - record.pictureLeft, py = y - record.pictureTop;
  if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) return;
  std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(py) * picture.width + px) * 3];
  p[0] = r;
  p[1] = g;
  p[2] = b;
}

// Calls `shade(x, y, w0, w1, w2)` for each pixel of the picture whose centre the screen-plane
// triangle p covers, with the pixel's weights of the three corners.
template <typename Shade>
void ForEachCoveredPixel(const ViewDrawRecord& record, const Vector* p, Shade shade) {
  const Float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
  if (std::abs(area) < 1e-12) return;
  const Int32 x0 = static_cast<Int32>(std::floor(std::min({p[0].x, p[1].x, p[2].x})));
  const Int32 x1 = static_cast<Int32>(std::ceil(std::max({p[0].x, p[1].x, p[2].x})));
  const Int32 y0 = static_cast<Int32>(std::floor(std::min({p[0].y, p[1].y, p[2].y})));
  const Int32 y1 = static_cast<Int32>(std::ceil(std::max({p[0].y, p[1].y, p[2].y})));
  for (Int32 y = std::max(y0, record.pictureTop); y <= std::min(y1, record.pictureTop + record.picture.height - 1); ++y)
    for (Int32 x = std::max(x0, record.pictureLeft); x <= std::min(x1, record.pictureLeft + record.picture.width - 1);
         ++x) {
      const Float cx = x + 0.5, cy = y + 0.5;
      const Float w0 = ((p[1].x - cx) * (p[2].y - cy) - (p[2].x - cx) * (p[1].y - cy)) / area;
      const Float w1 = ((p[2].x - cx) * (p[0].y - cy) - (p[0].x - cx) * (p[2].y - cy)) / area;
      const Float w2 = 1.0 - w0 - w1;
      constexpr Float kEdge = -1e-9;
      if (w0 < kEdge || w1 < kEdge || w2 < kEdge) continue;
      shade(x, y, w0, w1, w2);
    }
}

// A textured triangle of the screen plane: each pixel whose centre it covers takes the texel
// its interpolated UVW names (nearest), tinted by the interpolated corner colours.
void RasteriseTexturedTriangle(ViewDrawRecord& record, const BaseBitmap& bitmap, const Vector* p, const Vector* uvw,
                               const Vector* colour) {
  const Int32 bw = bitmap.GetBw(), bh = bitmap.GetBh();
  if (bw <= 0 || bh <= 0) return;
  ForEachCoveredPixel(record, p, [&](Int32 x, Int32 y, Float w0, Float w1, Float w2) {
    const Vector uv = uvw[0] * w0 + uvw[1] * w1 + uvw[2] * w2;
    const Vector tint = colour[0] * w0 + colour[1] * w1 + colour[2] * w2;
    const Int32 sx = std::clamp(static_cast<Int32>(std::floor(uv.x * bw)), 0, bw - 1);
    const Int32 sy = std::clamp(static_cast<Int32>(std::floor(uv.y * bh)), 0, bh - 1);
    std::uint16_t r = 0, g = 0, b = 0;
    bitmap.GetPixel(sx, sy, &r, &g, &b);
    PutViewPixel(record, x, y, ColourByte(r / 255.0 * tint.x), ColourByte(g / 255.0 * tint.y),
                 ColourByte(b / 255.0 * tint.z));
  });
}

// A flat-coloured triangle of the screen plane, its corner colours interpolated. There is no
// depth test: later drawing covers earlier, as the calls come.
void RasteriseColouredTriangle(ViewDrawRecord& record, const Vector* p, const Vector* colour) {
  ForEachCoveredPixel(record, p, [&](Int32 x, Int32 y, Float w0, Float w1, Float w2) {
    const Vector c = colour[0] * w0 + colour[1] * w1 + colour[2] * w2;
    PutViewPixel(record, x, y, ColourByte(c.x), ColourByte(c.y), ColourByte(c.z));
  });
}

// A world point as a point of the view's pixels; false behind (or at) the camera.
bool ProjectToView(const ViewDrawRecord& record, const Vector& world, Vector& screen) {
  if (!record.projects) return false;
  const Vector local = record.worldToCamera * world;
  constexpr Float kNear = 1e-3;
  if (local.z <= kNear) return false;
  const Float centreX = record.pictureLeft + record.picture.width * 0.5;
  const Float centreY = record.pictureTop + record.picture.height * 0.5;
  screen = Vector(centreX + local.x / local.z * record.pixelsPerUnit, centreY - local.y / local.z * record.pixelsPerUnit,
                  local.z);
  return true;
}

// A world-space polygon (3 or 4 corners) where the camera sees it, in its corner colours; a
// polygon with a corner behind the camera is left out.
void RasteriseWorldPolygon(ViewDrawRecord& record, const std::vector<Vector>& world, const std::vector<Vector>& colours,
                           Int32 count) {
  Vector screen[4];
  for (Int32 i = 0; i < count; ++i)
    if (!ProjectToView(record, world[static_cast<std::size_t>(i)], screen[i])) return;
  for (Int32 first = 1; first + 1 < count; ++first) {
    const Vector p[3] = {screen[0], screen[first], screen[first + 1]};
    const Vector c[3] = {colours[0], colours[static_cast<std::size_t>(first)],
                         colours[static_cast<std::size_t>(first) + 1]};
    RasteriseColouredTriangle(record, p, c);
  }
}

// A line of the screen plane in the pen's colour.
void RasteriseLine(ViewDrawRecord& record, const Vector& a, const Vector& b, const Vector& pen) {
  const Int32 ax = static_cast<Int32>(std::floor(a.x)), ay = static_cast<Int32>(std::floor(a.y));
  const Int32 bx = static_cast<Int32>(std::floor(b.x)), by = static_cast<Int32>(std::floor(b.y));
  const Int32 steps = std::max(std::abs(bx - ax), std::abs(by - ay));
  for (Int32 i = 0; i <= steps; ++i) {
    const Int32 x = steps ? ax + static_cast<Int32>(std::lround(double(bx - ax) * i / steps)) : ax;
    const Int32 y = steps ? ay + static_cast<Int32>(std::lround(double(by - ay) * i / steps)) : ay;
    PutViewPixel(record, x, y, ColourByte(pen.x), ColourByte(pen.y), ColourByte(pen.z));
  }
}

// The view's frame and the camera it looks through, as its picture shows them (no pixels yet).
void LookThrough(const BaseDraw* view, const BaseDocument* doc, ViewDrawRecord& record) {
  Int32 left = 0, top = 0, right = 0, bottom = 0;
  view->GetFrame(&left, &top, &right, &bottom);
  record.pictureLeft = left;
  record.pictureTop = top;
  record.picture.width = std::max(right - left, 0);
  record.picture.height = std::max(bottom - top, 0);
  BaseObject* camera = view->GetSceneCamera(doc);
  if (!camera) camera = view->GetEditorCamera();
  const auto* lens = dynamic_cast<const CameraObject*>(camera);
  const Float focus = lens ? lens->GetFocus() : 36.0, aperture = lens ? lens->GetAperture() : 36.0;
  record.projects = (!lens || lens->GetProjection() == Pperspective) && aperture > 0.0 && record.picture.width > 0;
  record.worldToCamera = camera ? ~camera->GetMg() : Matrix();
  record.pixelsPerUnit = aperture > 0.0 ? focus / aperture * record.picture.width : 0.0;
}

// The distance of a point from the segment a b of the screen plane.
Float DistanceToSegment(Float x, Float y, const Vector& a, const Vector& b) {
  const Float dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
  const Float t = length > 0.0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// How far from the camera the screen-plane triangle p is under the point (x, y), or within
// radius pixels of it; nothing when it is farther off.
std::optional<Float> DepthUnder(const Vector* p, Float x, Float y, Float radius) {
  const Float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
  if (std::abs(area) > 1e-12) {
    const Float w0 = ((p[1].x - x) * (p[2].y - y) - (p[2].x - x) * (p[1].y - y)) / area;
    const Float w1 = ((p[2].x - x) * (p[0].y - y) - (p[0].x - x) * (p[2].y - y)) / area;
    const Float w2 = 1.0 - w0 - w1;
    if (w0 >= 0.0 && w1 >= 0.0 && w2 >= 0.0) return w0 * p[0].z + w1 * p[1].z + w2 * p[2].z;
  }
  for (int edge = 0; edge < 3; ++edge)
    if (DistanceToSegment(x, y, p[edge], p[(edge + 1) % 3]) <= radius) return std::min({p[0].z, p[1].z, p[2].z});
  return std::nullopt;
}

// The nearest depth at which the polygons of op itself show under the point.
std::optional<Float> OwnPolygonDepth(const ViewDrawRecord& look, const BaseObject* op, Float x, Float y, Float radius) {
  if (!op->IsInstanceOf(Opolygon)) return std::nullopt;
  const auto* mesh = static_cast<const PolygonObject*>(op);
  const Matrix mg = mesh->GetMg();
  const Vector* points = mesh->GetPointR();
  std::optional<Float> nearest;
  for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i) {
    const CPolygon& poly = mesh->GetPolygonR()[i];
    const Int32 corners[4] = {poly.a, poly.b, poly.c, poly.d};
    const Int32 count = poly.IsTriangle() ? 3 : 4;
    Vector screen[4];
    bool seen = true;
    for (Int32 c = 0; c < count && seen; ++c)
      seen = corners[c] >= 0 && corners[c] < mesh->GetPointCount() && ProjectToView(look, mg * points[corners[c]], screen[c]);
    if (!seen) continue;
    for (Int32 first = 1; first + 1 < count; ++first) {
      const Vector triangle[3] = {screen[0], screen[first], screen[first + 1]};
      const std::optional<Float> depth = DepthUnder(triangle, x, y, radius);
      if (depth && (!nearest || *depth < *nearest)) nearest = depth;
    }
  }
  return nearest;
}

// The same for a generator's cache: every object of it, with its neighbours and below them.
std::optional<Float> CacheDepth(const ViewDrawRecord& look, const BaseObject* first, Float x, Float y, Float radius) {
  std::optional<Float> nearest;
  for (const BaseObject* part = first; part; part = part->GetNext())
    for (const std::optional<Float> depth : {OwnPolygonDepth(look, part, x, y, radius), CacheDepth(look, part->GetDown(), x, y, radius)})
      if (depth && (!nearest || *depth < *nearest)) nearest = depth;
  return nearest;
}

// The object nearest to the camera of those whose shown polygons (its deformed cache, else its
// cache, else its own) lie under the point, among op, its neighbours and everything below them.
void PickAmong(const ViewDrawRecord& look, BaseObject* op, Float x, Float y, Float radius, BaseObject*& picked,
               Float& nearest) {
  for (; op; op = op->GetNext()) {
    const BaseObject* cache = op->GetDeformCache() ? op->GetDeformCache() : op->GetCache();
    const std::optional<Float> depth = cache ? CacheDepth(look, cache, x, y, radius) : OwnPolygonDepth(look, op, x, y, radius);
    if (depth && *depth < nearest) {
      nearest = *depth;
      picked = op;
    }
    PickAmong(look, op->GetDown(), x, y, radius, picked, nearest);
  }
}

}  // namespace

void host_gui::StartViewPicture(BaseDraw* view, const BaseDocument* doc) {
  ViewDrawRecord& record = ViewDrawAccess::Record(view);
  LookThrough(view, doc, record);
  record.picture.rgb.assign(static_cast<std::size_t>(record.picture.width) * record.picture.height * 3,
                            kViewBackground);
  record.screenSpace = false;
}

hostapp::ViewPicture hostapp::ViewPictureOf(const BaseDraw* view) {
  return view ? ViewDrawAccess::Record(view).picture : ViewPicture();
}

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

BaseObject* BaseDraw::GetSceneCamera(const BaseDocument* doc) const {
  BaseList2D* camera = _sceneCamera.GetLink(doc, Obase);
  return static_cast<BaseObject*>(camera);
}

void BaseDraw::SetSceneCamera(BaseObject* camera) { _sceneCamera.SetLink(camera); }

BaseObject* BaseDraw::GetEditorCamera() const {
  if (!_editorCamera) _editorCamera = BaseObject::Alloc(Ocamera);
  return _editorCamera;
}

Bool BaseDraw::IsViewOpen(const BaseDocument* doc) const { return doc && _open; }

Bool BaseDraw::GetParameter(const DescID& id, GeData& data, DESCFLAGS_GET) const {
  const GeData* value = _settings.GetDataPointer(id[0].id);
  data = value ? *value : GeData();
  return value != nullptr;
}

Bool BaseDraw::SetParameter(const DescID& id, const GeData& data, DESCFLAGS_SET) {
  _settings.SetData(id[0].id, data);
  return true;
}

void BaseDraw::SetMatrix_Matrix(BaseObject*, const Matrix& mg) {
  _matrix = mg;
  _record->screenSpace = false;
}

void BaseDraw::SetPen(const Vector& color, Int32) { _pen = color; }

void BaseDraw::DrawLine(const Vector& p1, const Vector& p2, Int32 flags) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Line);
  call.flags = flags;
  call.points = {p1, p2};
  Append(this, std::move(call));
  // A world-space line shows where the view's camera sees it (both ends in front of it).
  Vector a, b;
  if (!_record->screenSpace && ProjectToView(*_record, _matrix * p1, a) && ProjectToView(*_record, _matrix * p2, b))
    RasteriseLine(*_record, a, b, _pen);
}

void BaseDraw::SetMatrix_Screen() {
  _matrix = Matrix();
  _record->screenSpace = true;
}

void BaseDraw::DrawLine2D(const Vector& p1, const Vector& p2) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Line2D);
  call.points = {p1, p2};
  Append(this, std::move(call));
  RasteriseLine(*_record, p1, p2, _pen);
}

namespace {
bool g_pickScripted = false;
BaseObject* g_scriptedPick = nullptr;
std::vector<Int32> g_pickQueries;
}  // namespace

// The pixel's centre under the camera of the view (its scene camera, else its editor camera)
// as the view's picture shows the document's polygons; a test may script the answer instead.
BaseObject* PickObjectInView(BaseDraw* bd, BaseDocument* doc, Int32 x, Int32 y, Int32 radius) {
  g_pickQueries.insert(g_pickQueries.end(), {x, y, radius});
  if (g_pickScripted) return g_scriptedPick;
  if (!bd || !doc) return nullptr;
  ViewDrawRecord look;
  LookThrough(bd, doc, look);
  if (!look.projects) return nullptr;
  BaseObject* picked = nullptr;
  Float nearest = std::numeric_limits<Float>::max();
  PickAmong(look, doc->GetFirstObject(), x + 0.5, y + 0.5, static_cast<Float>(std::max(radius, 0)), picked, nearest);
  return picked;
}

namespace hosttest {
void ScriptViewPick(BaseObject* object) {
  g_pickScripted = true;
  g_scriptedPick = object;
  g_pickQueries.clear();
}
std::vector<Int32> ViewPickQueries() { return g_pickQueries; }
}  // namespace hosttest

void BaseDraw::DrawCircle(const Matrix& m) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Circle);
  call.circle = m;
  call.worldCircle = _matrix * m;
  call.points = {m.off, m.off + m.v1, m.off + m.v2};
  Append(this, std::move(call));
  // The ellipse shows as a closed run of short lines in the pen's colour; a piece with an end
  // behind the camera is left out.
  constexpr Int32 kPieces = 64;
  bool havePrevious = false;
  Vector previous;
  for (Int32 i = 0; i <= kPieces; ++i) {
    const Float angle = 2.0 * std::numbers::pi * i / kPieces;
    const Vector local = m.off + m.v1 * std::cos(angle) + m.v2 * std::sin(angle);
    Vector at = local;
    const bool seen = _record->screenSpace || ProjectToView(*_record, _matrix * local, at);
    if (seen && havePrevious) RasteriseLine(*_record, previous, at, _pen);
    havePrevious = seen;
    previous = at;
  }
}

void BaseDraw::DrawHandle(const Vector& p, DRAWHANDLE style, Int32 flags) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Handle);
  call.flags = flags;
  call.handleStyle = style;
  call.points = {p};
  Append(this, std::move(call));
  // A handle is a square of the view's pixels about the point, in the pen's colour, of the
  // same size at any distance: 1, 3, 5 or 7 pixels a side from the smallest style to the
  // biggest.
  Vector at = p;
  if (!_record->screenSpace && !ProjectToView(*_record, _matrix * p, at)) return;
  const Int32 reach = std::clamp(static_cast<Int32>(style), 0, 3);
  const Int32 cx = static_cast<Int32>(std::floor(at.x)), cy = static_cast<Int32>(std::floor(at.y));
  for (Int32 y = cy - reach; y <= cy + reach; ++y)
    for (Int32 x = cx - reach; x <= cx + reach; ++x)
      PutViewPixel(*_record, x, y, ColourByte(_pen.x), ColourByte(_pen.y), ColourByte(_pen.z));
}

void BaseDraw::DrawTexture(const BaseBitmap* bitmap, const Vector* points, const Vector* colors,
                           const Vector* normals, const Vector* uvws, Int32 pointCount, DRAW_ALPHA alphaMode,
                           Int32 flags) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Texture);
  call.flags = flags;
  call.bitmap = bitmap;
  call.alphaMode = alphaMode;
  call.pointCount = pointCount < 3 ? 3 : (pointCount > 4 ? 4 : pointCount);
  for (Int32 i = 0; i < call.pointCount; ++i) {
    if (points) call.points.push_back(points[i]);
    call.colors.push_back(colors ? colors[i] : Vector());
    call.normals.push_back(normals ? normals[i] : Vector());
    call.uvws.push_back(uvws ? uvws[i] : Vector());
  }
  // The view's picture shows a texture of the screen plane as it lies there.
  if (_record->screenSpace && bitmap && points && uvws) {
    const Vector white(1.0, 1.0, 1.0);
    const Vector tint[4] = {colors ? colors[0] : white, colors ? colors[1] : white, colors ? colors[2] : white,
                            colors && call.pointCount == 4 ? colors[3] : white};
    for (Int32 first = 1; first + 1 < call.pointCount; ++first) {
      const Vector p[3] = {points[0], points[first], points[first + 1]};
      const Vector uv[3] = {uvws[0], uvws[first], uvws[first + 1]};
      const Vector c[3] = {tint[0], tint[first], tint[first + 1]};
      RasteriseTexturedTriangle(*_record, *bitmap, p, uv, c);
    }
  }
  Append(this, std::move(call));
}

void BaseDraw::DrawPolygon(const Vector* points, const Vector* colors, Bool isQuad) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::Polygon);
  call.value = isQuad ? 1 : 0;
  call.pointCount = 4;
  for (Int32 i = 0; i < 4; ++i) {
    if (points) call.points.push_back(points[i]);
    call.colors.push_back(colors ? colors[i] : Vector());
  }
  const std::vector<Vector> corners = call.colors;
  Append(this, std::move(call));
  if (!_record->screenSpace && points) {
    const std::vector<Vector>& world = _record->calls.back().worldPoints;
    RasteriseWorldPolygon(*_record, world, corners, isQuad ? 4 : 3);
  }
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
  const Int32 corners = call.pointCount;
  const std::vector<Vector> colours = call.colors;
  Append(this, std::move(call));
  if (!_record->screenSpace && points)
    RasteriseWorldPolygon(*_record, _record->calls.back().worldPoints, colours, corners);
}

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
  // Each point is one pixel where the camera sees it, in its own colour (one colour for all,
  // or the pen's without colours).
  const std::vector<Vector> colours = call.colors;
  Append(this, std::move(call));
  if (_record->screenSpace) return;
  const std::vector<Vector>& world = _record->calls.back().worldPoints;
  for (std::size_t i = 0; i < world.size(); ++i) {
    Vector at;
    if (!ProjectToView(*_record, world[i], at)) continue;
    const Vector c = colours.empty() ? _pen : colours[colours.size() == world.size() ? i : 0];
    PutViewPixel(*_record, static_cast<Int32>(std::floor(at.x)), static_cast<Int32>(std::floor(at.y)), ColourByte(c.x),
                 ColourByte(c.y), ColourByte(c.z));
  }
}

void BaseDraw::EndPolygons() { Append(this, ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::EndPolygons)); }

void BaseDraw::SetShadingState(Int32 state) {
  hosttest::ViewDrawCall call = ViewDrawAccess::Begin(this, hosttest::ViewDrawCall::Kind::ShadingState);
  call.value = state;
  Append(this, std::move(call));
}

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

bool DragHandle(BaseObject* op, Int32 index, const Vector& worldPoint) {
  auto* data = op ? dynamic_cast<ObjectData*>(op->GetNodeData()) : nullptr;
  if (!data) return false;
  HandleInfo info;
  data->GetHandle(op, index, info);
  const Vector local = ~op->GetMg() * worldPoint;
  Vector p = local;
  const Float length2 = info.direction.GetSquaredLength();
  if (length2 > 0.0) p = info.position + info.direction * (Dot(local - info.position, info.direction) / length2);
  data->SetHandle(op, index, p, info);
  return true;
}

}  // namespace hosttest

BaseDraw* BaseDocument::GetActiveBaseDraw() const {
  if (!_view) _view = std::make_shared<BaseDraw>();
  return _view.get();
}

BaseDraw* BaseDocument::GetRenderBaseDraw() const { return GetActiveBaseDraw(); }

BaseDraw* BaseDocument::GetBaseDraw(Int32 index) const {
  if (index == 0) return GetActiveBaseDraw();
  if (index < 0 || index > static_cast<Int32>(_extraViews.size())) return nullptr;
  return _extraViews[static_cast<size_t>(index) - 1].get();
}

Int32 BaseDocument::GetBaseDrawCount() const { return 1 + static_cast<Int32>(_extraViews.size()); }

struct DocumentViewAccess {
  static void SetViewCount(BaseDocument* doc, Int32 count) {
    const size_t extra = count > 1 ? static_cast<size_t>(count) - 1 : 0;
    doc->_extraViews.resize(extra);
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

