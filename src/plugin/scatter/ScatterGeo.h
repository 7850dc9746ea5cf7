// A scatter surface sampler: wraps one polygon or spline object with its global matrix, an
// optional named selection and the tables one distribution mode needs, and answers counts,
// weights and sample points for the scatter object's generator.
#pragma once
#include <vector>

#include "c4d.h"
#include "plugin/util/maths/Units.h"

enum ScatterMode : Int32 { kScatterVertices = 0, kScatterEdges = 1, kScatterPolygons = 2, kScatterSurface = 3 };

// One generated point as the sampling operations fill it.
struct ScatterSample {
  Int32 surfaceIndex = 0;
  Int32 elementIndex = 0;
  Vector localPosition;
  Vector worldPosition;
  Float64 parameter = 0.0;
  Float64 weights[3] = {0.0, 0.0, 0.0};
  Vector normal{0.0, 1.0, 0.0};
  Float64 u = 0.0;
  Float64 v = 0.0;
  std::vector<Float32> attributeValues;
};

// What every sampling operation receives from the generator.
struct ScatterSampleSettings {
  ScatterMode mode = kScatterSurface;
  Int32 pointsPerEdge = 1;
  Bool centred = false;
  Float64 stepStart = 0.0;
  Float64 stepSize = 1.0;
  RandomGenerator random;
};

struct ScatterEdge {
  Int32 start = 0;
  Int32 end = 0;
  Int32 firstElement = 0;
  Int32 secondElement = -1;
  Float64 length = 0.0;
};

class ScatterGeo {
public:
  ScatterGeo() = default;
  ScatterGeo(const ScatterGeo&) = delete;
  ScatterGeo& operator=(const ScatterGeo&) = delete;
  virtual ~ScatterGeo();

  // Remembers the last selection tag (point, polygon or edge) of that name.
  virtual void FindSelectionTag(const String& name);
  virtual void ApplySelection(const String& name, ScatterMode mode);
  virtual void ComputeTotal() {}
  virtual void Init(BaseObject* object, Bool owns, ScatterMode mode, const String& selection);
  virtual void Clear();
  virtual Bool IsEmpty() const { return _pointCount == 0; }
  virtual Int32 GetType() const = 0;
  virtual String GetName() const { return String(); }
  virtual void GetNormal(ScatterSample& sample, ScatterMode mode) = 0;
  virtual void GetUV(ScatterSample& sample, ScatterMode mode) = 0;
  virtual void GetAttributeWeights(ScatterSample& sample, const std::vector<const BaseList2D*>& sources,
                                   ScatterMode mode) = 0;
  virtual Int32 GetElementCount() const;
  virtual Int32 GetElementIndex(Int32 i) const;
  virtual Int32 GetTableCount() const { return 0; }
  virtual Int32 GetTableElement(Int32 j) const { return j; }
  virtual Float64 GetTableWeight(Int32) const { return 0.0; }
  virtual void Prepare(ScatterMode) {}
  virtual void SampleVertex(ScatterSampleSettings& settings, ScatterSample& sample);
  virtual Bool SampleEdge(ScatterSampleSettings&, ScatterSample&) { return true; }
  virtual Bool SampleCentre(ScatterSampleSettings&, ScatterSample&) { return true; }
  virtual Bool SampleSurface(ScatterSampleSettings&, ScatterSample&) { return true; }
  virtual void Release(ScatterMode) {}

  Int32 GetPointCount() const { return _pointCount; }
  Int32 GetEdgeCount() const { return static_cast<Int32>(_edges.size()); }
  Float64 GetTotal() const { return _total; }
  Bool UsesSelection() const { return _useSelection; }
  Int32 GetVertexCount() const;
  Int32 GetEdgeSampleCount() const;
  Int32 GetVertexElement(Int32 i) const;
  Int32 GetEdgeElement(Int32 i) const;
  const Matrix& GetMatrix() const { return _matrix; }
  BaseObject* GetObject() const { return _object; }
  const std::vector<ScatterEdge>& GetEdges() const { return _edges; }

protected:
  // Sets the world position from the local one.
  void Place(ScatterSample& sample) const { sample.worldPosition = _matrix * sample.localPosition; }

  BaseObject* _object = nullptr;
  Bool _ownsObject = false;
  Bool _useSelection = false;
  std::vector<Int32> _selectedVertices;
  std::vector<Int32> _selectedEdges;
  Float64 _total = 0.0;
  BaseTag* _selectionTag = nullptr;
  Matrix _matrix;
  Int32 _pointCount = 0;
  const Vector* _points = nullptr;
  std::vector<ScatterEdge> _edges;
};

// Values of the attribute sources (vertex maps, per-point vertex colours) blended over up to
// three points (-1: none) with the weights; one value per source, written into out.
void InterpolateVertexWeights(const std::vector<const BaseList2D*>& keys, std::vector<Float32>& out, Int32 a,
                              Int32 b, Int32 c, Float64 w0, Float64 w1, Float64 w2);
