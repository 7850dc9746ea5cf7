// What a mesh light asks of the translator of the polygon object it lights (the lights family
// sits below the geometry translators, which implement this): the polygon object to render,
// and the wrapping of its surface shader in the tag shaders (custom AOVs, masks).
#pragma once

class PolygonObject;

class PolygonShapeTranslator {
public:
  // The polygon object to render, or null.
  virtual PolygonObject* ResolvePolygonObject() = 0;
  virtual void ApplyTagShaders() = 0;

protected:
  ~PolygonShapeTranslator() = default;
};
