// One generation run of a scatter object: the samplers and counts, the placement settings,
// the orientation inputs, the variation channels, the shapes and their picker. Lives on the
// stack for the duration of OstrelScatter::GeneratePoints.
#pragma once
#include <map>
#include <vector>

#include "c4d.h"
#include "plugin/scatter/ScatterGeo.h"
#include "plugin/scatter/WeightedElementTable.h"
#include "plugin/objects/PointShapes.h"

struct ScatterPointData;

// A variation of offset, scale or rotation: its vector, modulated per point by a shader (a
// clone the generator owns) or by the vertex map a vertex-map shader names, and reduced at
// random by up to the amount.
struct ScatterVariationChannel {
  Vector vector;
  Float64 randomAmount = 0.0;
  BaseShader* shader = nullptr;
  const BaseList2D* key = nullptr;
  Bool invert = false;
  // The clone is prepared for sampling; an unprepared clone leaves the vector unmodulated.
  Bool prepared = false;
};

// Why a density shader could not be prepared, as the log line says it.
const char* DensityShaderFailure(Int32 result);

class ScatterGenerator {
public:
  ScatterGenerator() = default;
  ~ScatterGenerator() { FreeShaders(); }
  ScatterGenerator(const ScatterGenerator&) = delete;
  ScatterGenerator& operator=(const ScatterGenerator&) = delete;

  void Setup(const std::vector<ScatterGeo*>& samplers, const std::vector<Int32>& counts, BaseObject* scatter,
             BaseDocument* doc, const Vector& defaultColor);
  void PrepareSamplers();
  void PlacePoints(ScatterPointData& points);
  void ApplyVariations(ScatterPointData& points);
  void AssignShapes(ScatterPointData& points);
  // Lets the enabled effectors of the list act on the points, then drops the points they
  // switched off.
  void ApplyEffectors(ScatterPointData& points);
  // Placement, variations, shapes and effectors for a further batch of points (overlap refill).
  void GenerateBatch(ScatterPointData& points);
  // Every sampler's Release for the mode, then the render release of the prepared shader
  // clones.
  void FinishGeneration();
  // Frees the variation shader clones.
  void FreeShaders();
  // Keeps each point with the probability of the density shader's value at it, then drops
  // the others. The shader is the caller's clone.
  void ApplyDensityShader(BaseObject* scatter, BaseDocument* doc, BaseShader* shader, ScatterPointData& points);
  Int32 LocalIndex(Int32 sampler, Int32 i) const { return i - _starts[static_cast<size_t>(sampler)]; }
  // Builds the three axes of a point whose offset holds its world position.
  void OrientPoint(ScatterSample& sample, Matrix& point);

  ScatterMode GetMode() const { return _settings.mode; }
  const std::vector<BaseObject*>& GetShapes() const { return _shapes; }

private:
  void ReadVariationSettings(BaseObject* scatter, BaseDocument* doc);
  void StorePoint(ScatterSample& sample, ScatterPointData& points, UInt32 i);
  // Prepares the variation shader clones for sampling.
  void PrepareShaders();
  void ReadChannel(ScatterVariationChannel& channel, const BaseContainer* data, Int32 vectorId, const Vector& fallback,
                   Int32 shaderId, Int32 randomId, BaseDocument* doc);
  // The channel's vector at point i, modulated and reduced.
  Vector Vary(ScatterVariationChannel& channel, const ScatterPointData& points, UInt32 i, RandomGenerator& random);

  std::vector<ScatterGeo*> _samplers;
  std::vector<Int32> _counts;
  std::vector<Int32> _starts;
  ScatterSampleSettings _settings;
  std::map<Int32, ScatterSurfaceGroup> _groups;
  Int32 _upMode = 1, _upAxis = 2, _faceMode = 0, _faceAxis = 5;
  Bool _upInvert = false, _faceInvert = false;
  BaseObject* _upTarget = nullptr;
  BaseObject* _faceTarget = nullptr;
  BaseObject* _camera = nullptr;
  BaseObject* _surface = nullptr;
  Int32 _variationSeed = 1;
  ScatterVariationChannel _offset, _scale, _rotation;
  InitRenderStruct _renderInit;
  ChannelData _channelData;
  std::vector<BaseObject*> _shapes;
  ShapePicker _picker;
  Vector _defaultColor;
  Int32 _pivot = 0;
  struct Effector {
    BaseObject* object;
    Float strength;
  };
  std::vector<Effector> _effectors;
  bool _cloneMode = false;
  BaseObject* _scatter = nullptr;
};
