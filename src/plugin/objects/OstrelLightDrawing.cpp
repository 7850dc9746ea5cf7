// Viewport drawing and handles of the renderer light: a star at the origin, the light's
// size and emission direction per type in its display colour, and handles for radius, size,
// cone, penumbra, aspect ratio, roundness and display length. The display scale follows
// the camera distance of the last drawn view and sizes the star, lengths and some handles.
#include <algorithm>
#include <cmath>

#include "c4d_basedraw.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/colour/ColorTemperature.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Camera distance at which the display scale reaches its cap of 1. A camera 150 units away gives
// 0.5, and from 300 units on the scale stays 1, so helpers shrink only when the view comes closer
// than this.
constexpr Float kReferenceDistance = 300.0;
// Takes over below 0.3 units (0.3 / 300). It keeps the scale above zero, which matters because
// SetHandle divides by it and Photometric divides by a size made from it.
constexpr Float kMinDisplayScale = 0.001;
const Vector kRadiusPen(0.7, 0.7, 0.7);

// The argument order matters: std::max returns its first argument when the comparison fails, so a
// NaN comes out as 0 while positive infinity passes through.
Float Clamp0(Float v) { return std::max(0.0, v); }

Float Param(const BaseContainer* bc, Int32 id) { return bc->GetFloat(id); }

// Borrows its pointers for the length of one DrawLightShape call. Coordinates are relative to the
// matrix last set on the view, and lines take the pen last set there, so the order of matrix, pen
// and line calls inside each shape matters.
struct LightDrawer {
  BaseObject* op;
  BaseDraw* bd;
  const BaseContainer* bc;
  Float scale;

  void Line(const Vector& a, const Vector& b) const { bd->DrawLine(a, b, NOCLIP_D); }
  // rx and ry are half-axis vectors: their directions span the plane and their lengths are the two
  // radii, so unequal lengths turn the unit circle into an ellipse.
  void Ellipse(const Vector& centre, const Vector& rx, const Vector& ry) const {
    bd->DrawCircle(Matrix(centre, rx, ry, Cross(rx, ry)));
  }
  void Circles(const Vector& centre, Float r) const {
    Ellipse(centre, Vector(r, 0, 0), Vector(0, r, 0));  // XY
    Ellipse(centre, Vector(0, r, 0), Vector(0, 0, r));  // YZ
    Ellipse(centre, Vector(r, 0, 0), Vector(0, 0, r));  // XZ
  }
  Vector Color(Int32 type) const { return GetLightDisplayColor(*bc, LightParamId(type, ParamNames::kColor)); }

  // Leaves its colour as the current pen. Distant, Quad, Disk and Cylinder set no pen of their own
  // and rely on this call coming before their lines.
  void Star(const Vector& color) const {
    bd->SetPen(color);
    // The factor 0.707 gives the diagonals the same length as the axes: at scale 0.5 the arms
    // reach 10 units, and a diagonal end at (7.07, 7.07) is also about 10 from the centre.
    const Float s = 20.0 * scale, d = 0.707 * s;
    Line(Vector(0, -s, 0), Vector(0, s, 0));
    Line(Vector(-s, 0, 0), Vector(s, 0, 0));
    Line(Vector(d, -d, 0), Vector(-d, d, 0));
    Line(Vector(-d, -d, 0), Vector(d, d, 0));
    Line(Vector(0, 0, -s), Vector(0, 0, s));
    Line(Vector(-s, 0, 0), Vector(s, 0, 0));
    Line(Vector(d, 0, -d), Vector(-d, 0, d));
    Line(Vector(-d, 0, -d), Vector(d, 0, d));
    Line(Vector(0, 0, -s), Vector(0, 0, s));
    Line(Vector(0, -s, 0), Vector(0, s, 0));
    Line(Vector(0, d, -d), Vector(0, -d, d));
    Line(Vector(0, -d, -d), Vector(0, d, d));
  }
  // Draws in grey and then puts the light's colour back, so that whatever the caller draws next is
  // not grey. The radius is used as stored, without the display scale.
  void RadiusCircles(Int32 type, const Vector& color) const {
    const Float r = bc->GetFloat(LightParamId(type, ParamNames::kRadius));
    if (r <= 0.0001) return;
    bd->SetPen(kRadiusPen);
    Circles(Vector(), r);
    bd->SetPen(color);
  }
  // Drops the object's scale from the drawing frame, so later coordinates are world lengths along
  // the light's axes. Shapes that should still follow the scale must multiply it in themselves, as
  // Disk and Cylinder do.
  void NormalizedFrame() const { bd->SetMatrix_Matrix(op, op->GetMg().GetNormalized()); }
  Float Length() const { return bc->GetFloat(OSTREL_LIGHT_DISPLAY_LENGTH) * scale; }

  void Point(Int32 type) const {
    const Vector color = Color(type);
    Star(color);
    RadiusCircles(type, color);
  }
  void Distant() const {
    Star(Color(EntryIds::kDistantLight));
    Line(Vector(), Vector(0, 0, Length()));
  }
  // The four cone lines and the ellipse of one cone at distance l with half-width t.
  void Cone(Float lr, Float a, Float t, Float l) const {
    // lr is the half-width at the origin and t the one at distance l. The aspect ratio a stretches
    // only the Y direction, and with lr at 0 the four lines meet in one point.
    Line(Vector(lr, 0, 0), Vector(t, 0, l));
    Line(Vector(-lr, 0, 0), Vector(-t, 0, l));
    Line(Vector(0, lr * a, 0), Vector(0, t * a, l));
    Line(Vector(0, -lr * a, 0), Vector(0, -t * a, l));
    Ellipse(Vector(0, 0, l), Vector(t, 0, 0), Vector(0, t * a, 0));
  }
  void Spot() const {
    NormalizedFrame();
    const Vector color = Color(EntryIds::kSpotLight);
    Star(color);
    const Float a = Param(bc, ParamIds::kSpotLightAspectRatio), c = Param(bc, ParamIds::kSpotLightConeAngle),
                p = Param(bc, ParamIds::kSpotLightPenumbraAngle);
    Float lr = Param(bc, ParamIds::kSpotLightLensRadius);
    const Float l = Length();
    Line(Vector(), Vector(0, 0, l));
    // A lens radius of zero or less draws no lens ellipse and is set to 0, so the cones start from
    // the origin instead of from crossed-over points.
    if (lr > 0)
      Ellipse(Vector(), Vector(lr, 0, 0), Vector(0, lr * a, 0));
    else
      lr = 0;
    // The cone angle is the full opening in radians, hence the half. At 90 degrees and a length of
    // 100 the half-width is tan(45°) * 100 = 100.
    if (c > 0) Cone(lr, a, std::tan(c / 2) * l, l);
    bd->SetPen(color * 0.6);
    // The penumbra is taken off the full angle: a 60 degree cone with a 10 degree penumbra shows
    // an inner cone of 50 degrees. A negative penumbra leaves the inner cone at the full cone
    // angle.
    const Float inner = p >= 0 ? c - p : c;
    if (inner > 0) {
      // The inner cone ends 20 scaled units short of the outer one, which keeps the two ellipses
      // apart. GetHandle and SetHandle compute the same shortened length as L2, so the three must
      // change together.
      const Float l2 = l - 20.0 * scale;
      Cone(lr, a, std::tan(inner / 2) * l2, l2);
    }
    RadiusCircles(EntryIds::kSpotLight, color);
  }
  // Stays in the frame with the object's scale, so width and height are object-space sizes and the
  // matrix stretches them.
  void Quad() const {
    Star(Color(EntryIds::kQuadLight));
    const Float hw = Param(bc, ParamIds::kQuadLightWidth) / 2, hh = Param(bc, ParamIds::kQuadLightHeight) / 2,
                r = Param(bc, ParamIds::kQuadLightRoundness), s = Param(bc, ParamIds::kQuadLightSpread);
    // Roundness is the share of each half size taken by the corner; ex and ey are where the
    // straight edges stop. For 200 by 100 with roundness 0.25, rx is 25, ry 12.5, ex 75 and ey
    // 37.5. At 1 the straight edges vanish and an ellipse remains.
    const Float rx = hw * r, ry = hh * r, ex = hw - rx, ey = hh - ry;
    Line(Vector(-ex, hh, 0), Vector(ex, hh, 0));
    Line(Vector(hw, ey, 0), Vector(hw, -ey, 0));
    Line(Vector(-ex, -hh, 0), Vector(ex, -hh, 0));
    Line(Vector(-hw, -ey, 0), Vector(-hw, ey, 0));
    if (r > 0) {
      const Float step = PI / 14;  // 7 segments per quarter
      // Listed counter-clockwise from +X +Y, so that corner q matches the arc starting at q * 90
      // degrees. Another order would bend the arcs the wrong way.
      const Vector centres[4] = {Vector(ex, ey, 0), Vector(-ex, ey, 0), Vector(-ex, -ey, 0), Vector(ex, -ey, 0)};
      for (Int32 q = 0; q < 4; ++q) {
        const Float start = q * PI / 2;
        for (Int32 i = 0; i < 7; ++i) {
          const Float a0 = start + i * step, a1 = start + (i + 1) * step;
          Line(centres[q] + Vector(std::cos(a0) * rx, std::sin(a0) * ry, 0),
               centres[q] + Vector(std::cos(a1) * rx, std::sin(a1) * ry, 0));
        }
      }
    }
    Line(Vector(), Vector(0, 0, 100));
    // Short strokes at the corners show the spread. Their length and their tilt away from Z both
    // grow with s: half sizes 100 and 50 with s = 1 give k = 18.75, tilted by 0.7 radians, so dx
    // is about 12.1 and dz about 14.3. At s = 0 they have no length.
    const Float k = (hw + hh) * s / 8, dx = std::sin(0.7 * s) * k, dz = std::cos(0.7 * s) * k;
    Line(Vector(-hw, hh, 0), Vector(-hw - dx, hh + dx, dz));
    Line(Vector(hw, hh, 0), Vector(hw + dx, hh + dx, dz));
    Line(Vector(hw, -hh, 0), Vector(hw + dx, -hh - dx, dz));
    Line(Vector(-hw, -hh, 0), Vector(-hw - dx, -hh - dx, dz));
  }
  void Disk() const {
    Star(Color(EntryIds::kDiskLight));
    // The radius takes the mean of the X and Y scale, so the disk stays round under uneven
    // scaling: radius 50 with scales 1 and 3 is drawn as 100.
    const Vector s3 = GetObjectScale(op);
    NormalizedFrame();
    const Float radius = Param(bc, ParamIds::kDiskLightCustomRadius) * (s3.x + s3.y) / 2, s = Param(bc, ParamIds::kDiskLightSpread);
    Ellipse(Vector(), Vector(radius, 0, 0), Vector(0, radius, 0));
    Line(Vector(), Vector(0, 0, 100));
    // Same strokes as in Quad: with both half sizes equal to the radius, (hw + hh) / 8 becomes
    // radius / 4.
    const Float k = s * radius / 4, dx = std::sin(0.7 * s) * k, dz = std::cos(0.7 * s) * k;
    Line(Vector(0, radius, 0), Vector(0, radius + dx, dz));
    Line(Vector(radius, 0, 0), Vector(radius + dx, 0, dz));
    Line(Vector(0, -radius, 0), Vector(0, -radius - dx, dz));
    Line(Vector(-radius, 0, 0), Vector(-radius - dx, 0, dz));
  }
  void Cylinder() const {
    Star(Color(EntryIds::kCylinderLight));
    const Vector s3 = GetObjectScale(op);
    NormalizedFrame();
    // The cylinder stands along Y, so its round section averages the X and Z scale while the
    // height follows Y alone.
    const Float radius = static_cast<Float32>(Param(bc, ParamIds::kCylinderLightCustomRadius) * (s3.x + s3.z) / 2);
    const Float h = static_cast<Float32>(Param(bc, ParamIds::kCylinderLightHeight) / 2 * s3.y);
    const Float d = radius * 0.70710677;
    Ellipse(Vector(0, h, 0), Vector(radius, 0, 0), Vector(0, 0, radius));
    Ellipse(Vector(0, -h, 0), Vector(radius, 0, 0), Vector(0, 0, radius));
    // Eight points on the rim, 45 degrees apart; d is the radius times the cosine of 45 degrees,
    // which puts the diagonal points on the same circle.
    const Float sides[8][2] = {{radius, 0}, {-radius, 0}, {0, radius}, {0, -radius}, {d, d}, {d, -d}, {-d, -d}, {-d, d}};
    for (const auto& xz : sides) Line(Vector(xz[0], -h, xz[1]), Vector(xz[0], h, xz[1]));
  }
  void Photometric() const {
    if (bc->GetBool(OSTREL_LIGHT_PHOTOMETRIC_ORIENTATION)) {
      Matrix m = op->GetMg();
      // Both axes are copied before either is overwritten. The result is a quarter turn about X,
      // after which the arrow drawn along -Y below points along the object's own +Z.
      const Vector y = m.v2, z = m.v3;
      m.v2 = -z;
      m.v3 = y;
      bd->SetMatrix_Matrix(op, m);
    }
    const Vector color = Color(EntryIds::kPhotometricLight);
    bd->SetPen(color);
    const Float s = 25.0 * scale;
    Circles(Vector(), s);
    // d and e are the diagonal counterparts of s and t. At scale 1 the rays run from 25 to 35
    // along the axes, and from about 17.7 to 24.7 per coordinate on the diagonals, which is the
    // same distance from the centre.
    const Float t = s + 10.0 * scale, d = 0.707 * s, e = t * d / s;
    for (Int32 axis = 0; axis < 3; ++axis)
      for (Float sign : {1.0, -1.0}) {
        Vector from, to;
        from[axis] = sign * s;
        to[axis] = sign * t;
        Line(from, to);
      }
    // Each pair of axes combined with the four sign pairs gives twelve diagonal rays, in addition
    // to the six along the axes.
    const Int32 planes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    const Float signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (const auto& plane : planes)
      for (const auto& sign : signs) {
        Vector from, to;
        from[plane[0]] = sign[0] * d;
        from[plane[1]] = sign[1] * d;
        to[plane[0]] = sign[0] * e;
        to[plane[1]] = sign[1] * e;
        Line(from, to);
      }
    // The arrow is 100 scaled units long, and its head strokes start 25 back and 25 to either
    // side, at (-25, -75) and (25, -75) for scale 1.
    const Float a = 100.0 * scale, b = 25.0 * scale;
    Line(Vector(), Vector(0, -a, 0));
    Line(Vector(-b, b - a, 0), Vector(0, -a, 0));
    Line(Vector(b, b - a, 0), Vector(0, -a, 0));
    RadiusCircles(EntryIds::kPhotometricLight, color);
  }
  void Skydome() const {
    const Vector s3 = GetObjectScale(op);
    // One averaged factor for all three axes keeps the dome a sphere when the object is scaled
    // unevenly.
    const Float mean = (s3.x + s3.y + s3.z) / 3;
    Matrix m = op->GetMg().GetNormalized();
    m.v1 *= mean;
    m.v2 *= mean;
    m.v3 *= mean;
    bd->SetMatrix_Matrix(op, m);
    bd->SetPen(Color(EntryIds::kSkydomeLight));
    constexpr Float radius = 10000.0;
    constexpr Int32 n = 10;
    auto at = [&](Int32 ring, Int32 meridian) {
      // Ring 0 is the lower pole, ring 5 the equator and ring 10 the upper pole, in steps of 18
      // degrees; meridians are 36 degrees apart.
      const Float lat = (Float(ring) / n - 0.5) * PI, lon = meridian * 2 * PI / n;
      return Vector(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)) * radius;
    };
    // Ring n is included because latitude has both ends, while the meridian index wraps with the
    // modulo to close each ring. The rings at the poles shrink to points.
    for (Int32 ring = 0; ring <= n; ++ring)
      for (Int32 j = 0; j < n; ++j) Line(at(ring, j), at(ring, (j + 1) % n));
    for (Int32 j = 0; j < n; ++j)
      for (Int32 ring = 0; ring < n; ++ring) Line(at(ring, j), at(ring + 1, j));
  }
  // Uses fixed white and reads no light colour, and draws no star. Like Quad it keeps the object's
  // scale in the frame.
  void Portal() const {
    bd->SetPen(Vector(1, 1, 1));
    const Float hw = Param(bc, ParamIds::kLightPortalWidth) / 2, hh = Param(bc, ParamIds::kLightPortalHeight) / 2;
    Line(Vector(-hw, hh, 0), Vector(hw, hh, 0));
    Line(Vector(hw, hh, 0), Vector(hw, -hh, 0));
    Line(Vector(hw, -hh, 0), Vector(-hw, -hh, 0));
    Line(Vector(-hw, -hh, 0), Vector(-hw, hh, 0));
    Line(Vector(), Vector(0, 0, 100));
  }
};

bool IsEditorHidden(const BaseObject* op) { return op->GetEditorMode() == MODE_OFF; }

// Counts as disabled only when the flag can be read, is an integer and is off; a failed read or
// another type leaves the light drawn.
bool IsDisabled(BaseObject* op) {
  GeData enabled;
  return op->GetParameter(DescID(ID_BASEOBJECT_GENERATOR_FLAG), enabled) && enabled.GetType() == DA_LONG &&
         !enabled.GetBool();
}

bool ViewBool(const BaseDraw* bd, Int32 id) {
  GeData value;
  return bd->GetParameter(DescID(id), value) && value.GetBool();
}

// Handle helpers: w/h quad handles shared by the quad light and the light portal.
void QuadHandle(const BaseContainer* bc, const char* entry, Int32 i, HandleInfo& info, bool withRoundness) {
  const Float w = bc->GetFloat(LightParamId(entry, ParamNames::kWidth));
  const Float h = bc->GetFloat(LightParamId(entry, ParamNames::kHeight));
  // Handles 0 to 3 are the middles of the right, top, left and bottom edges. Opposite handles
  // share one positive direction, and SetQuadHandle sorts out the sign.
  switch (i) {
    case 0: info.position = Vector(w / 2, 0, 0); info.direction = Vector(1, 0, 0); break;
    case 1: info.position = Vector(0, h / 2, 0); info.direction = Vector(0, 1, 0); break;
    case 2: info.position = Vector(-w / 2, 0, 0); info.direction = Vector(1, 0, 0); break;
    case 3: info.position = Vector(0, -h / 2, 0); info.direction = Vector(0, 1, 0); break;
    case 4:
      if (withRoundness) {
        // Sits on the top edge where its straight part ends: width 200 and roundness 0.25 put it
        // at x = 75, and roundness 0 puts it on the corner.
        const Float r = std::clamp(bc->GetFloat(LightParamId(entry, "roundness")), 0.0, 1.0);
        info.position = Vector(w / 2 * (1 - r), h / 2, 0);
        info.direction = Vector(1, 0, 0);
      }
      break;
    default:
      break;
  }
}

void SetQuadHandle(BaseContainer* bc, const char* entry, Int32 i, const Vector& p, bool withRoundness) {
  const Int32 wId = LightParamId(entry, ParamNames::kWidth), hId = LightParamId(entry, ParamNames::kHeight);
  switch (i) {
    // The shape is centred on the origin, so a handle's distance is half the size: dragging to x =
    // 60 stores 120, and both edges move. Dragging past the centre stores 0 rather than flipping
    // the shape.
    case 0: bc->SetFloat(wId, p.x > 0 ? 2 * p.x : 0); break;
    case 1: bc->SetFloat(hId, p.y > 0 ? 2 * p.y : 0); break;
    case 2: bc->SetFloat(wId, p.x < 0 ? -2 * p.x : 0); break;
    case 3: bc->SetFloat(hId, p.y < 0 ? -2 * p.y : 0); break;
    case 4:
      if (withRoundness) {
        // Inverse of the position in QuadHandle: half width 100 and x = 75 give 0.25. With no
        // width there is nothing to measure against, so the roundness is left as it was.
        const Float halfWidth = bc->GetFloat(wId) / 2;
        if (halfWidth > 0) bc->SetFloat(LightParamId(entry, "roundness"), std::clamp(1 - p.x / halfWidth, 0.0, 1.0));
      }
      break;
    default:
      break;
  }
}

// A value written from a drag: only finite values reach the container.
void StoreFinite(BaseContainer* bc, Int32 id, Float value) {
  if (std::isfinite(value)) bc->SetFloat(id, value);
}

Float Mean(Float a, Float b) { return (a + b) / 2; }

}  // namespace

Vector GetLightDisplayColor(const BaseContainer& data, Int32 colorId) {
  const Vector color = data.GetVector(colorId);
  if (!data.GetBool(LIGHT_USE_TEMPERATURE)) return color;
  // The integer read serves as the default of the float read, so a temperature held as a whole
  // number can still be picked up.
  const Vector t(TemperatureToRGB(static_cast<Float32>(data.GetFloat(LIGHT_TEMPERATURE, data.GetInt32(LIGHT_TEMPERATURE)))));
  return data.GetBool(LIGHT_TEMPERATURE_MULTIPLY) ? t * color : t;
}

// Stores the scale in the node, where GetHandle and SetHandle read it as well. With several views,
// the one drawn last in the object pass decides it for all of them.
void OstrelLight::UpdateDisplayScale(BaseObject* op, BaseDraw* bd) {
  BaseObject* camera = bd->GetSceneCamera(op->GetDocument());
  if (!camera) camera = bd->GetEditorCamera();
  // When the view looks through the light itself the distance would be 0 and the scale would drop
  // to its floor, so full size is used instead.
  if (camera == op || !camera) {
    _displayScale = 1.0;
    return;
  }
  const Float d = (camera->GetMg().off - op->GetMg().off).GetLength();
  _displayScale = std::clamp(d / kReferenceDistance, kMinDisplayScale, 1.0);
}

void OstrelLight::DrawLightShape(BaseObject* op, BaseDraw* bd) {
  // Takes a copy of the scale, so UpdateDisplayScale has to run before this for the shape to fit
  // the current view.
  const LightDrawer drawer{op, bd, op->GetDataInstance(), _displayScale};
  const Int32 type = op->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE);
  switch (type) {
    case EntryIds::kSpotLight: drawer.Spot(); break;
    case EntryIds::kDiskLight: drawer.Disk(); break;
    case EntryIds::kQuadLight: drawer.Quad(); break;
    case EntryIds::kLightPortal: drawer.Portal(); break;
    case EntryIds::kDistantLight: drawer.Distant(); break;
    case EntryIds::kCylinderLight: drawer.Cylinder(); break;
    case EntryIds::kPhotometricLight: drawer.Photometric(); break;
    case EntryIds::kSkydomeLight: drawer.Skydome(); break;
    case EntryIds::kMeshLight: break;
    case EntryIds::kPointLight: drawer.Point(EntryIds::kPointLight); break;
    // Other renderer lights draw like a point light with the point light's parameters.
    default: drawer.Point(EntryIds::kPointLight); break;
  }
}

// The object pass refreshes the display scale and then draws the shape; the handle pass works with
// the scale already stored. The light display filter is tested after the handle branch, so it
// governs the shape alone.
DRAWRESULT OstrelLight::Draw(BaseObject* op, DRAWPASS pass, BaseDraw* bd, BaseDrawHelp*) {
  if (!op || !bd || IsEditorHidden(op) || IsDisabled(op)) return DRAWRESULT_SKIP;
  if (ViewBool(bd, BASEDRAW_DATA_NOLIGHTPREVIEW)) return DRAWRESULT_SKIP;
  if (pass == DRAWPASS_HANDLES) {
    bd->SetMatrix_Matrix(op, op->GetMg());
    const Int32 count = GetHandleCount(op);
    if (count > 0) {
      const Int32 hit = op->GetHighlightHandle(bd);
      // Counts down so that handle 0 is drawn last, after any it coincides with.
      for (Int32 i = count - 1; i >= 0; --i) {
        HandleInfo info;
        GetHandle(op, i, info);
        bd->SetPen(GetViewColor(i == hit ? VIEWCOLOR_ACTIVEHANDLE : VIEWCOLOR_HANDLES));
        bd->DrawHandle(info.position, DRAWHANDLE_BIG, 0);
      }
    }
    return DRAWRESULT_OK;
  }
  if (pass != DRAWPASS_OBJECT) return DRAWRESULT_SKIP;
  if (!(bd->GetDisplayFilter() & DISPLAYFILTER_LIGHT)) return DRAWRESULT_SKIP;
  UpdateDisplayScale(op, bd);
  // Starting frame for the shapes, with the object's scale in it; Spot, Disk, Cylinder, Skydome
  // and sometimes Photometric replace it.
  bd->SetMatrix_Matrix(op, op->GetMg());
  DrawLightShape(op, bd);
  return DRAWRESULT_OK;
}

// Sets the valid index range for GetHandle and SetHandle, which both test against it. A new handle
// needs its case in both and a higher count here. Types not listed have no handles, even those
// drawn like a point light.
Int32 OstrelLight::GetHandleCount(const BaseObject* op) const {
  switch (op->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE)) {
    case EntryIds::kPointLight:
    case EntryIds::kDistantLight:
    case EntryIds::kDiskLight:
    case EntryIds::kPhotometricLight:
      return 1;
    case EntryIds::kSpotLight:
      return 6;
    case EntryIds::kQuadLight:
      return 5;
    case EntryIds::kCylinderLight:
    case EntryIds::kLightPortal:
      return 4;
    default:
      return 0;
  }
}

// Positions are in object space, since Draw sets the full matrix before drawing handles. An index
// out of range leaves info as it came in.
void OstrelLight::GetHandle(BaseObject* op, Int32 i, HandleInfo& info) {
  const BaseContainer* bc = op->GetDataInstance();
  const Int32 type = bc->GetInt32(OSTREL_LIGHT_TYPE);
  if (i < 0 || i >= GetHandleCount(op)) return;
  info.type = 0;
  const Vector s = GetObjectScale(op);
  const Float L = bc->GetFloat(OSTREL_LIGHT_DISPLAY_LENGTH) * _displayScale;
  const Vector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  switch (type) {
    case EntryIds::kPointLight:
    case EntryIds::kPhotometricLight:
      // Moved inwards by the display scale, which SetHandle divides out again: radius 40 at scale
      // 0.5 sits at 20, and dropping it there stores 40.
      info.position = Vector(Clamp0(bc->GetFloat(LightParamId(type, ParamNames::kRadius))) * _displayScale, 0, 0);
      info.direction = X;
      break;
    case EntryIds::kDistantLight:
      info.position = Vector(0, 0, L);
      info.direction = Z;
      break;
    case EntryIds::kDiskLight:
      // Disk draws a world radius from the averaged scale, so dividing by the X scale brings the
      // handle back to object space and onto the circle. With scales 1 and 3, radius 50 gives x =
      // 100.
      info.position = Vector(Param(bc, ParamIds::kDiskLightCustomRadius) * Mean(s.x, s.y) / s.x, 0, 0);
      info.direction = X;
      break;
    case EntryIds::kCylinderLight: {
      const Float h = Param(bc, ParamIds::kCylinderLightHeight), r = Param(bc, ParamIds::kCylinderLightCustomRadius);
      const Float x = r * Mean(s.x, s.z) / s.x;
      // The first two are the cap centres and set the height, the last two lie on the rims and set
      // the radius. Heights need no correction because the matrix applies the Y scale.
      const Vector positions[4] = {Vector(0, h / 2, 0), Vector(0, -h / 2, 0), Vector(x, h / 2, 0), Vector(x, -h / 2, 0)};
      info.position = positions[i];
      info.direction = i < 2 ? Y : X;
      break;
    }
    case EntryIds::kQuadLight:
      QuadHandle(bc, EntryNames::kQuadLight, i, info, true);
      break;
    case EntryIds::kLightPortal:
      QuadHandle(bc, EntryNames::kLightPortal, i, info, false);
      break;
    case EntryIds::kSpotLight: {
      const Float c = Param(bc, ParamIds::kSpotLightConeAngle), pn = Param(bc, ParamIds::kSpotLightPenumbraAngle),
                  a = Param(bc, ParamIds::kSpotLightAspectRatio);
      const Float L2 = L - 20.0 * _displayScale;
      Vector p;
      switch (i) {
        case 0: p = Vector(0, 0, L); info.direction = Z; break;
        case 1: p = Vector(c < 0 ? 0 : std::tan(c / 2) * L, 0, L); info.direction = X; break;
        case 2: p = Vector(c - pn < 0 ? 0 : std::tan((c - pn) / 2) * L2, 0, L2); info.direction = X; break;
        // Height of the outer ellipse: a 60 degree cone, length 100 and aspect ratio 0.5 give 57.7
        // * 0.5, about 28.9.
        case 3: p = Vector(0, std::tan(Clamp0(c) / 2) * L * a, L); info.direction = Y; break;
        case 4: p = Vector(Clamp0(Param(bc, ParamIds::kSpotLightLensRadius)), 0, 0); info.direction = X; break;
        default: p = Vector(Clamp0(Param(bc, ParamIds::kSpotLightRadius)) * _displayScale, 0, 0); info.direction = X; break;
      }
      // Spot is drawn without the object's scale but handles are placed with it, so each axis is
      // divided by its scale here. SetHandle multiplies it back before using the point.
      info.position = Vector(p.x / s.x, p.y / s.y, p.z / s.z);
      break;
    }
    default:
      break;
  }
}

// Inverts GetHandle case by case, so a change to a position formula there needs the matching
// change here. Results go straight into the object's container.
void OstrelLight::SetHandle(BaseObject* op, Int32 i, Vector p, const HandleInfo&) {
  BaseContainer* bc = op->GetDataInstance();
  const Int32 type = bc->GetInt32(OSTREL_LIGHT_TYPE);
  if (i < 0 || i >= GetHandleCount(op)) return;
  const Vector s = GetObjectScale(op);
  switch (type) {
    case EntryIds::kPointLight:
    case EntryIds::kPhotometricLight:
      StoreFinite(bc, LightParamId(type, ParamNames::kRadius), Clamp0(p.x) / _displayScale);
      break;
    case EntryIds::kDistantLight:
      // The lower limit works out as a stored length of 100 at any scale: at 0.5, dragging to 30
      // gives max(30, 50) / 0.5 = 100.
      StoreFinite(bc, OSTREL_LIGHT_DISPLAY_LENGTH, std::max(p.z, 100.0 * _displayScale) / _displayScale);
      break;
    case EntryIds::kDiskLight:
      StoreFinite(bc, ParamIds::kDiskLightCustomRadius, Clamp0(p.x) * s.x / Mean(s.x, s.y));
      break;
    case EntryIds::kCylinderLight: {
      const Int32 hId = ParamIds::kCylinderLightHeight, rId = ParamIds::kCylinderLightCustomRadius;
      if (i == 0) StoreFinite(bc, hId, p.y > 0 ? 2 * p.y : 0);
      if (i == 1) StoreFinite(bc, hId, p.y < 0 ? -2 * p.y : 0);
      if (i >= 2) StoreFinite(bc, rId, Clamp0(p.x) * s.x / Mean(s.x, s.z));
      break;
    }
    case EntryIds::kQuadLight:
      // Both coordinates are tested here because SetQuadHandle writes to the container directly,
      // without StoreFinite.
      if (std::isfinite(p.x) && std::isfinite(p.y)) SetQuadHandle(bc, EntryNames::kQuadLight, i, p, true);
      break;
    case EntryIds::kLightPortal:
      if (std::isfinite(p.x) && std::isfinite(p.y)) SetQuadHandle(bc, EntryNames::kLightPortal, i, p, false);
      break;
    case EntryIds::kSpotLight: {
      p = Vector(p.x * s.x, p.y * s.y, p.z * s.z);
      const Int32 coneId = ParamIds::kSpotLightConeAngle;
      const Float L = bc->GetFloat(OSTREL_LIGHT_DISPLAY_LENGTH) * _displayScale, L2 = L - 20.0 * _displayScale;
      const Float c = bc->GetFloat(coneId);
      switch (i) {
        case 0:
          StoreFinite(bc, OSTREL_LIGHT_DISPLAY_LENGTH, std::max(p.z, 100.0 * _displayScale) / _displayScale);
          break;
        case 1:
          // Twice the angle to the dragged point gives the full cone: p.x equal to L means 45
          // degrees, stored as 90. Dragging to the negative side stores 0.
          StoreFinite(bc, coneId, Clamp0(2 * std::atan(p.x / L)));
          break;
        case 2:
          // The handle marks the inner cone, so the penumbra is what remains of the outer one: a
          // 60 degree cone with the handle at 50 stores 10. Dragging outside the outer cone stores
          // 0.
          StoreFinite(bc, ParamIds::kSpotLightPenumbraAngle, Clamp0(c - 2 * std::atan(p.x / L2)));
          break;
        case 3: {
          const Float t = std::tan(Clamp0(c) / 2) * L;
          // With a closed cone there is no half-width to compare against, so the aspect ratio
          // keeps its value instead of being divided by zero.
          if (t > 0) StoreFinite(bc, ParamIds::kSpotLightAspectRatio, Clamp0(p.y / t));
          break;
        }
        case 4:
          // A true length, drawn and stored without the display scale, unlike the light radius in
          // the default case below.
          StoreFinite(bc, ParamIds::kSpotLightLensRadius, Clamp0(p.x));
          break;
        default:
          StoreFinite(bc, ParamIds::kSpotLightRadius, Clamp0(p.x) / _displayScale);
          break;
      }
      break;
    }
    default:
      break;
  }
}
