// What a mesh light asks of the translator of the polygon object it lights (the lights family
// sits below the geometry translators, which implement this): the polygon object to render,
// and the wrapping of its surface shader in the tag shaders (custom AOVs, masks); and the
// geometry translators' own dirty bits beside the framework's, by which a mesh light that lets
// go of a mesh has the mesh's shading and visibility exported again.
#pragma once
#include "c4d_types.h"

class PolygonObject;

constexpr Int32 kGeometryDirtySelectionShading = 0x8;
constexpr Int32 kGeometryDirtyMainShading = 0x1000;
constexpr Int32 kGeometryDirtyLightLinks = 0x2000;
constexpr Int32 kGeometryDirtyVisibility = 0x4000;

class PolygonShapeTranslator {
public:
  // The polygon object to render, or null.
  virtual PolygonObject* ResolvePolygonObject() = 0;
  virtual void ApplyTagShaders() = 0;

protected:
  ~PolygonShapeTranslator() = default;
};
