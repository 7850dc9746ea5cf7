#pragma once
// Reading node parameters for a render: typed values with fallbacks, and the motion key
// a render shows (the one at the middle of the camera's shutter).
#include <set>
#include <string>
#include <vector>

#include "ox/types.h"
#include "raycast/raycast.h"

namespace ox::render {

bool HasParam(const OtNode* node, OtString name);
raycast::Mat4 ToMat4(const OtMatrix& m);
raycast::Vec3 ToVec3(OtVector v);
raycast::Vec3 ToVec3(OtRGB c);
raycast::Vec3 VecParam(const OtNode* node, OtString name, raycast::Vec3 fallback);
float FltParam(const OtNode* node, OtString name, float fallback);
bool BoolParam(const OtNode* node, OtString name, bool fallback);
const OtNode* NodeParam(const OtNode* node, OtString name);

// Where a render samples motion keys: the middle of the camera's shutter, and the key
// position (0 .. keys - 1, between keys when it falls between them) of a node's keys
// spread over its "motion_start" .. "motion_end".
class MotionTime {
 public:
  explicit MotionTime(float shutter_middle = 0.0f) : shutter_middle_(shutter_middle) {}
  float KeyPosition(const OtNode* node, int keys) const;
  // A matrix parameter (one matrix, or an array of keys) at the shutter's middle.
  raycast::Mat4 Matrix(const OtNode* node, OtString name = "matrix") const;
  // A float parameter (one value, or an array of keys) at the shutter's middle.
  float Float(const OtNode* node, OtString name, float fallback) const;
  // Element `index` of a matrix array with `count` elements per key, at the shutter's middle.
  raycast::Mat4 ArrayMatrix(const OtNode* node, const OtArray* array, uint32_t index) const;
  // The vectors of an array (one key's elements) at the shutter's middle, with room for
  // `spare` more so that a caller adding them does not copy the whole again.
  std::vector<raycast::Vec3> Vectors(const OtNode* node, const OtArray* array, std::size_t spare = 0) const;

 private:
  float shutter_middle_;
};

// Warnings said once per render: per node entry for what cannot be drawn, or per key.
class RenderWarnings {
 public:
  explicit RenderWarnings(OtUniverse* universe) : universe_(universe) {}
  void NotDrawn(const OtNode* node);
  // Says `text` unless the same key was said before in this render.
  void Once(const std::string& key, const std::string& text);

 private:
  OtUniverse* universe_;
  std::set<std::string> said_;
};

}  // namespace ox::render
