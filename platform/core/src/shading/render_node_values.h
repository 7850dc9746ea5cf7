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
// spread over its "motion_start" .. "motion_end". While the shutter is open, the keys are
// also sampled at steps evenly over it (as many as the node has keys) for motion blur.
class MotionTime {
 public:
  explicit MotionTime(float shutter_middle = 0.0f)
      : shutter_start_(shutter_middle), shutter_end_(shutter_middle), shutter_middle_(shutter_middle) {}
  MotionTime(float shutter_start, float shutter_end)
      : shutter_start_(shutter_start), shutter_end_(shutter_end), shutter_middle_(0.5f * (shutter_start + shutter_end)) {}
  // The same shutter, sampled at `fraction` of it (0 as it opens, 1 as it closes).
  MotionTime At(float fraction) const;
  // The shutter is open for a while: motion keys blur.
  bool Blurs() const { return shutter_end_ > shutter_start_; }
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

  // The same at steps evenly over the shutter, one per key, when the shutter is open and
  // the value has more than one key; empty otherwise (the value does not move).
  std::vector<raycast::Mat4> MatrixSteps(const OtNode* node, OtString name = "matrix") const;
  std::vector<raycast::Mat4> ArrayMatrixSteps(const OtNode* node, const OtArray* array, uint32_t index) const;
  std::vector<std::vector<raycast::Vec3>> VectorSteps(const OtNode* node, const OtArray* array, std::size_t spare = 0) const;

 private:
  float shutter_start_, shutter_end_;
  float shutter_middle_;  // where this samples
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
