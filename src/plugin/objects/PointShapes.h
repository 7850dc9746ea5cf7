// The point-shape settings block shared by the object tag, the mesh-particles tag, the
// Thinking Particles object and the scatter object: how each point is drawn (a renderer
// point mode or custom shape objects), how a point's shape is picked (cyclic, random or by
// index ranges, optionally weighted) and how radii vary (RadiusVariation). Host-side
// helpers (defaults, enabling, upgrades, the weights reaction) and export-time helpers
// (collecting shapes, picking one per point).
#pragma once
#include <vector>

#include "c4d.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/ids/RendererIds.h"

enum : Int32 {
  POINT_SHAPE = 152074603,             // Int32: renderer point mode, or one of the custom modes
  POINT_SHAPE_LIST = 2049052750,       // in/exclude list of shape objects (POINT_SHAPE_CUSTOM_LIST)
  POINT_SHAPE_LEGACY_LINK = 1109262213,
  POINT_SHAPE_PICK_MODE = 1563334459,  // Int32: 0 cyclic, 1 random, 2 index ranges, 3 and 4 the first
  POINT_SHAPE_SEED = 593883009,
  POINT_SHAPE_USE_WEIGHTS = 18541254,
  POINT_SHAPE_WEIGHTS = 29284128,  // gradient: knot positions are cumulative shape bounds
  POINT_RADIUS_SCALE = 1544413730,
  POINT_RADIUS_VARIATION = 890209924,
  POINT_RADIUS_SEED = 1078996184,
  POINT_RADIUS_CURVE = 1078956167,
  POINT_STEP_SIZE = ParamIds::kPointsStepSize,
  POINT_LEGACY_SCALED = ParamIds::kPointsVolumePadding,
  POINT_SWITCH_A = 1138221331,
  POINT_SWITCH_B = 1523402080,
  POINT_SWITCH_C = 390446756,
  POINT_MODE_B = 2139352407,
  POINT_FACTOR_B = 1876376671,
};
enum : Int32 { POINT_SHAPE_CUSTOM_LIST = 100, POINT_SHAPE_CUSTOM_CHILDREN = 101 };
// Pick modes; the first-shape and clone-index modes give every point shape 0 here (the scatter
// object's clone indices choose the shapes in the clone-index mode).
enum : Int32 { SHAPE_PICK_CYCLIC = 0, SHAPE_PICK_RANDOM = 1, SHAPE_PICK_RANGES = 2, SHAPE_PICK_FIRST = 3, SHAPE_PICK_CLONE_INDEX = 4 };

// Writes every default of the block (whatever was stored).
void InitPointShapeDefaults(BaseList2D* element);
// Enabling of the block's ids; handled is false (and the answer true) for other ids.
bool GetPointShapeEnabling(const BaseList2D* element, Int32 id, bool& handled);
// Converts block values stored at older data levels.
void UpgradePointShapeSettings(BaseList2D* element, HyperFile* file, Int32 level);
// Switching weights on gives the weights gradient one bound per collected shape (unless it
// has knots already).
void HandlePointShapeMessage(BaseList2D* element, Int32 type, void* data);
// n shapes: knots at 1/n ... (n-1)/n (one at 0.5 for n <= 1), unless the gradient has knots.
void InitShapeWeightGradient(BaseContainer* settings, Int32 shapeCount);
// The custom shape objects for a shape mode; shapes that contain the emitting object are
// skipped (and, with report, logged).
void CollectCustomShapes(BaseObject* object, BaseDocument* doc, Int32 mode, const BaseContainer* settings,
                         bool report, std::vector<BaseObject*>& shapes);
// Knot positions of the weights gradient in its own order; untouched without knots.
void ReadShapeWeightPositions(const BaseContainer* settings, std::vector<Float>& positions);

// Picks a custom shape per point.
struct ShapePicker {
  Int32 mode = SHAPE_PICK_CYCLIC;
  Int32 shapeCount = 0;
  Int32 pointCount = 0;
  RandomGenerator generator;
  std::vector<Float> weights;  // ascending upper bounds, the last 1.0; empty: unweighted

  void ReadWeights(const BaseContainer* settings);
  void Reseed(Int32 pointId, Int32 seed) { generator.Seed(pointId + seed); }
  // The shape index of a point, or -1; callers reject indices outside 0..shapeCount-1.
  Int32 Pick(Int32 pointIndex);
};
