/*
 * Stores the point-shape settings in an element's container and turns them into a shape index per
 * point. On the host side the defaults, enabling, upgrade and message functions work on that
 * container; switching weights on counts the shapes with CollectCustomShapes and lets
 * InitShapeWeightGradient lay out the bounds between them. For drawing points, CollectCustomShapes
 * gathers the objects and ShapePicker chooses among them by index. A picker needs shapeCount set
 * before ReadWeights, and pointCount before Pick in the ranges mode.
 */
#include "plugin/objects/PointShapes.h"

#include <algorithm>

#include "c4d_customdata.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/documents/ObjectHierarchy.h"

namespace {

constexpr Int32 kWeightKnotInterpolation = 5;

bool IsCustomShape(Int32 shape) { return shape == POINT_SHAPE_CUSTOM_LIST || shape == POINT_SHAPE_CUSTOM_CHILDREN; }

// The gradient still belongs to the container, so the pointer must not be kept across a SetData on
// the same id. Callers handle null, the result when no gradient is stored.
const Gradient* GetWeights(const BaseContainer* settings) {
  return static_cast<const Gradient*>(settings->GetCustomDataType(POINT_SHAPE_WEIGHTS, CUSTOMDATATYPE_GRADIENT));
}

}  // namespace

void InitPointShapeDefaults(BaseList2D* element) {
  BaseContainer* bc = element->GetDataInstance();
  bc->SetInt32(POINT_SHAPE, 1);
  bc->SetInt32(POINT_SHAPE_PICK_MODE, SHAPE_PICK_CYCLIC);
  bc->SetInt32(POINT_SHAPE_SEED, 1);
  bc->SetFloat(POINT_RADIUS_SCALE, 1.0);
  bc->SetFloat(POINT_RADIUS_VARIATION, 0.0);
  bc->SetInt32(POINT_RADIUS_SEED, 1);
  SplineData curve;
  curve.MakeLinearSplineLinear(2);
  bc->SetData(POINT_RADIUS_CURVE, GeData(CUSTOMDATATYPE_SPLINE, curve));
  bc->SetBool(POINT_SWITCH_A, true);
  bc->SetBool(POINT_SHAPE_USE_WEIGHTS, false);
  bc->SetData(POINT_SHAPE_WEIGHTS, GeData(CUSTOMDATATYPE_GRADIENT, Gradient()));
  bc->SetBool(POINT_SWITCH_B, true);
  bc->SetBool(POINT_SWITCH_C, false);
  bc->SetInt32(POINT_MODE_B, 1);
  bc->SetFloat(POINT_FACTOR_B, 1.0);
}

bool GetPointShapeEnabling(const BaseList2D* element, Int32 id, bool& handled) {
  const BaseContainer* bc = element->GetDataInstance();
  const Int32 shape = bc->GetInt32(POINT_SHAPE);
  const Int32 pick = bc->GetInt32(POINT_SHAPE_PICK_MODE);
  const bool weightedPick = pick == SHAPE_PICK_RANDOM || pick == SHAPE_PICK_RANGES;
  handled = true;
  switch (id) {
    case POINT_SHAPE_PICK_MODE:
      return IsCustomShape(shape);
    case POINT_SHAPE_SEED:
      return IsCustomShape(shape) && pick == SHAPE_PICK_RANDOM;
    case POINT_SHAPE_USE_WEIGHTS:
      return weightedPick;
    case POINT_SHAPE_WEIGHTS:
      // The switch keeps its value when the pick mode changes, so the mode is tested again here:
      // in cyclic mode the gradient stays disabled even with weights switched on.
      return bc->GetBool(POINT_SHAPE_USE_WEIGHTS) && weightedPick;
    case POINT_STEP_SIZE:
      return !IsCustomShape(shape);
    default:
      handled = false;
      return true;
  }
}

void UpgradePointShapeSettings(BaseList2D* element, HyperFile*, Int32 level) {
  BaseContainer* bc = element->GetDataInstance();
  if (level <= 1000024) {
    if (BaseList2D* shape = bc->GetLink(POINT_SHAPE_LEGACY_LINK, element->GetDocument())) {
      InExcludeData list;
      list.InsertObject(shape, 1);
      bc->SetData(POINT_SHAPE_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
    }
  }
  if (level <= 1000026) bc->SetFloat(POINT_STEP_SIZE, bc->GetFloat(POINT_STEP_SIZE) * 100.0);
  if (level <= 1000123) bc->SetFloat(POINT_LEGACY_SCALED, bc->GetFloat(POINT_LEGACY_SCALED) * 100.0);
}

void HandlePointShapeMessage(BaseList2D* element, Int32 type, void* data) {
  if (type != MSG_DESCRIPTION_POSTSETPARAMETER || !data || !element) return;
  const DescID* id = static_cast<DescriptionPostSetValue*>(data)->descid;
  if (!id || id->GetDepth() < 1 || (*id)[0].id != POINT_SHAPE_USE_WEIGHTS) return;
  BaseContainer* bc = element->GetDataInstance();
  // The message arrives after the new value is stored, so this reads the new state. Switching
  // weights off stops here and keeps the knots for later.
  if (!bc->GetBool(POINT_SHAPE_USE_WEIGHTS)) return;
  // The fallback -1 matches neither custom mode, so no shapes are collected and the gradient gets
  // its single knot at 0.5.
  const Int32 mode = bc->GetInt32(POINT_SHAPE, -1);
  BaseObject* object = nullptr;
  // A tag collects shapes for the object it sits on, an object for itself. For other elements the
  // pointer stays null and CollectCustomShapes adds nothing.
  if (element->IsInstanceOf(Tbase))
    object = static_cast<BaseTag*>(element)->GetObject();
  else if (element->IsInstanceOf(Obase))
    object = static_cast<BaseObject*>(element);
  std::vector<BaseObject*> shapes;
  CollectCustomShapes(object, element->GetDocument(), mode, bc, false, shapes);
  InitShapeWeightGradient(bc, static_cast<Int32>(shapes.size()));
}

void InitShapeWeightGradient(BaseContainer* settings, Int32 shapeCount) {
  if (!settings) return;
  // Knots that exist are kept even if their number no longer fits shapeCount; ReadWeights copes
  // with too many or too few.
  if (const Gradient* existing = GetWeights(settings); existing && existing->GetKnotCount() > 0) return;
  Gradient gradient;
  auto addKnot = [&](Float position) {
    GradientKnot knot;
    knot.col = Vector(0.25, 0.25, 0.25);
    knot.brightness = 1.0;
    knot.pos = position;
    knot.bias = 0.5;
    knot.index = 0;
    knot.interpolation = kWeightKnotInterpolation;
    gradient.InsertKnot(knot);
  };
  // Four shapes give knots at 0.25, 0.5 and 0.75. The last shape needs no knot because ReadWeights
  // sets its bound to 1.0.
  if (shapeCount <= 1)
    addKnot(0.5);
  else
    for (Int32 i = 1; i < shapeCount; ++i) addKnot(Float(i) / Float(shapeCount));
  settings->SetData(POINT_SHAPE_WEIGHTS, GeData(CUSTOMDATATYPE_GRADIENT, gradient));
}

void CollectCustomShapes(BaseObject* object, BaseDocument* doc, Int32 mode, const BaseContainer* settings,
                         bool report, std::vector<BaseObject*>& shapes) {
  if (!object) return;
  BaseObject* root = object;
  // An object generated inside a cache has no useful children or list position of its own, so the
  // climb ends at the object that owns the outermost cache. The test for a parent equal to itself
  // prevents an endless loop.
  while (BaseObject* parent = root->GetCacheParent()) {
    if (parent == root) break;
    root = parent;
  }
  if (mode == POINT_SHAPE_CUSTOM_LIST) {
    const auto* list =
        settings ? static_cast<const InExcludeData*>(settings->GetCustomDataType(POINT_SHAPE_LIST, CUSTOMDATATYPE_INEXCLUDE_LIST))
                 : nullptr;
    if (!list) return;
    for (Int32 i = 0; i < list->GetObjectCount(); ++i) {
      auto* shape = static_cast<BaseObject*>(list->ObjectFromIndex(doc, i));
      if (!shape || !shape->IsInstanceOf(Obase)) continue;
      // Drawing a shape that contains the emitter would draw the emitter again inside itself. The
      // root is tested separately because an emitter within a cache need not be a child of the
      // generator that owns it.
      if (IsSameOrChildOf(object, shape) || shape == root) {
        if (report)
          RendererLogWarning("%s: skip custom shape %s because of recursion",
                             StringToStdString(object->GetName()).c_str(), StringToStdString(shape->GetName()).c_str());
        continue;
      }
      shapes.push_back(shape);
    }
  } else if (mode == POINT_SHAPE_CUSTOM_CHILDREN) {
    // Direct children only; grandchildren come along as part of their parent and get no index of
    // their own.
    for (BaseObject* child = root->GetDown(); child; child = child->GetNext()) shapes.push_back(child);
  }
}

void ReadShapeWeightPositions(const BaseContainer* settings, std::vector<Float>& positions) {
  const Gradient* gradient = settings ? GetWeights(settings) : nullptr;
  if (!gradient || gradient->GetKnotCount() == 0) return;
  positions.resize(gradient->GetKnotCount());
  for (Int32 i = 0; i < gradient->GetKnotCount(); ++i) positions[i] = gradient->GetKnot(i).pos;
}

void ShapePicker::ReadWeights(const BaseContainer* settings) {
  if (!settings || shapeCount <= 1 || !settings->GetBool(POINT_SHAPE_USE_WEIGHTS)) return;
  const Gradient* gradient = GetWeights(settings);
  if (!gradient || gradient->GetKnotCount() == 0) return;
  std::vector<GradientKnot> knots;
  for (Int32 i = 0; i < gradient->GetKnotCount(); ++i) knots.push_back(gradient->GetKnot(i));
  // Sorting makes the positions ascending bounds, which the first-match searches in Pick rely on;
  // the gradient's own knot order is not assumed to follow position.
  std::sort(knots.begin(), knots.end(), CompareGradientKnotPosition);
  // Shapes without a knot keep the bound 1.0, and surplus knots are ignored. Four shapes with one
  // knot at 0.3 give 0.3, 1, 1, 1, so a random pick yields shape 0 or 1 only.
  weights.assign(shapeCount, 1.0);
  for (size_t i = 0; i < weights.size() && i < knots.size(); ++i) weights[i] = knots[i].pos;
  weights.back() = 1.0;
}

Int32 ShapePicker::Pick(Int32 pointIndex) {
  const Int32 n = shapeCount;
  if (n <= 0) return -1;
  switch (mode) {
    case SHAPE_PICK_RANDOM: {
      const Float v = generator.Get01();
      // With 3 shapes, v = 0.7 gives 2.1 and so shape 2. The minimum covers v = 1.0, which would
      // otherwise give index 3.
      if (weights.empty()) return std::min(static_cast<Int32>(n * v), n - 1);
      // The first bound above v wins: with bounds 0.25, 0.5, 0.75 and 1, v = 0.6 picks shape 2.
      for (size_t i = 0; i < weights.size(); ++i)
        if (v < weights[i]) return static_cast<Int32>(i);
      return -1;
    }
    case SHAPE_PICK_RANGES: {
      // Ten points over 3 shapes make ranges of 3.33 points: indices 0 to 3 take shape 0, 4 to 6
      // shape 1 and 7 to 9 shape 2.
      if (weights.empty()) return static_cast<Int32>(Float(pointIndex) / (Float(pointCount) / Float(n)));
      // Bounds are cut to whole points: 0.25, 0.5, 0.75 and 1 of 10 points end the ranges at 2, 5,
      // 7 and 10. An index at or past pointCount finds no range and gives -1.
      for (size_t i = 0; i < weights.size(); ++i)
        if (pointIndex < static_cast<Int32>(weights[i] * pointCount)) return static_cast<Int32>(i);
      return -1;
    }
    case SHAPE_PICK_FIRST:
    case SHAPE_PICK_CLONE_INDEX:
      return 0;
    default:
      return pointIndex % n;
  }
}
