/*
 * Each maker fills a fresh container with the settings of one primitive type and hands it to the
 * shared Generate helper, which calls the host's generator. Nothing is kept between calls, and
 * settings that a maker does not write are left to the generator.
 */
#include "plugin/util/host/Primitives.h"

#include "c4d_basecontainer.h"
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "c4d_modeling.h"

namespace {

// Asks for the object itself rather than its isoparm form, and passes no thread to the generator.
BaseObject* Generate(BaseDocument* doc, Int32 type, const BaseContainer& data, Float lod) {
  return GeneratePrimitive(doc, type, data, lod, false, nullptr);
}

}  // namespace

BaseObject* MakeSpherePrimitive(BaseDocument* doc, Int32 a, Int32 b, Int32 c, Float lod, Float radius) {
  BaseContainer data;
  data.SetFloat(PRIM_SPHERE_RAD, radius);
  data.SetInt32(PRIM_SPHERE_SUB, a);
  data.SetInt32(PRIM_SPHERE_TYPE, b);
  data.SetInt32(PRIM_SPHERE_PERFECT, c);
  return Generate(doc, Osphere, data, lod);
}

BaseObject* MakeCubePrimitive(BaseDocument* doc, Float lod, const Vector& size, const Vector& segments) {
  BaseContainer data;
  data.SetVector(PRIM_CUBE_LEN, size);
  // The segment counts arrive as floats and lose their fraction: 2.9 becomes 2. They are not
  // clamped here.
  data.SetInt32(PRIM_CUBE_SUBX, static_cast<Int32>(segments.x));
  data.SetInt32(PRIM_CUBE_SUBY, static_cast<Int32>(segments.y));
  data.SetInt32(PRIM_CUBE_SUBZ, static_cast<Int32>(segments.z));
  return Generate(doc, Ocube, data, lod);
}

BaseObject* MakePlanePrimitive(BaseDocument* doc, Int32 a, Int32 b, Float lod, Float width, Float height) {
  BaseContainer data;
  data.SetFloat(PRIM_PLANE_WIDTH, width);
  data.SetFloat(PRIM_PLANE_HEIGHT, height);
  data.SetInt32(PRIM_PLANE_SUBW, a);
  data.SetInt32(PRIM_PLANE_SUBH, b);
  return Generate(doc, Oplane, data, lod);
}

BaseObject* MakeDiscPrimitive(BaseDocument* doc, Int32 a, Int32 b, Float lod, Float outer, Float inner) {
  BaseContainer data;
  data.SetFloat(PRIM_DISC_ORAD, outer);
  data.SetFloat(PRIM_DISC_IRAD, inner);
  data.SetFloat(PRIM_DISC_SUB, static_cast<Float>(a));
  data.SetInt32(PRIM_DISC_CSUB, b);
  return Generate(doc, Odisc, data, lod);
}

// A full disc of radius 1 without a hole, with fixed subdivision settings; only the level of
// detail is left to the caller.
BaseObject* MakeUnitDiscPrimitive(BaseDocument* doc, Float lod) {
  BaseContainer data;
  data.SetFloat(PRIM_DISC_ORAD, 1.0);
  data.SetFloat(PRIM_DISC_IRAD, 0.0);
  data.SetFloat(PRIM_DISC_SUB, 1.0);
  data.SetInt32(PRIM_DISC_CSUB, 24);
  return Generate(doc, Odisc, data, lod);
}
