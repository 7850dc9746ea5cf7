// What the scatter object's viewport shows of one shape (one of its children): whether it is
// visible, the bounding boxes of its hierarchy (box display), or the polygon objects that
// represent it with their corner normals (wireframe and shaded display), each with its matrix
// relative to the shape.
#pragma once
#include <vector>

#include "c4d.h"

struct ScatterShapeBox {
  Vector minimum;
  Vector maximum;
};

class ScatterShapeDisplay {
public:
  explicit ScatterShapeDisplay(BaseObject* shape) : shape(shape) {}
  ~ScatterShapeDisplay();
  ScatterShapeDisplay(const ScatterShapeDisplay&) = delete;
  ScatterShapeDisplay& operator=(const ScatterShapeDisplay&) = delete;

  // Four corner normals per polygon of every polygon object (null for an object without
  // normals). An object without Phong tag is smoothed on a copy: the user's object is left as
  // it is.
  void BuildNormals();
  void ReleaseNormals();

  Bool visible = true;
  BaseObject* shape = nullptr;
  std::vector<ScatterShapeBox> boxes;
  std::vector<BaseObject*> temporaries;  // owned
  std::vector<PolygonObject*> polygonObjects;
  std::vector<Vector*> normals;  // owned, host memory
  std::vector<Matrix> matrices;  // per box or per polygon object, relative to the shape
};
