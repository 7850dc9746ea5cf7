// Preview geometry of a procedural: the shape nodes of a scene file that the renderer
// expanded in a private universe, read once into host form (points and matrices converted
// with the z mirror, scale 1) so that the universe can be destroyed at once. One class per
// previewed shape kind: "polymesh" (a host polygon object), "points", "curves" (float
// triples), "ginstance" (a matrix and a target geometry of the same content) and a nested
// "procedural" (its box only).
//
// The scene file is outside input: vertex indices are checked against the vertex list and
// the index list, faces that fail are left out, per-curve counts never run past the points.
// A geometry is immutable once read; contents share it between threads (ProceduralContent).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/types.h"

// Axis-aligned box in host space. `valid` is set by the first point taken in.
struct ProceduralBounds {
  double min[3] = {0.0, 0.0, 0.0};
  double max[3] = {0.0, 0.0, 0.0};
  bool valid = false;
  bool flag = false;  // copied from a target to an instance; otherwise unused

  // Takes in a point rounded to 32-bit floats per coordinate.
  void Include(const Vector& point);
  bool IsZero() const;
};

// What a preview is built for; contents of one key differ by these.
struct ProceduralPreviewOptions {
  bool boundsOnly = false;  // keep name, matrix and box only
  bool optimize = false;    // merge points of meshes (host command 227)
  double tolerance = 0.0;   // in file units; optimizing needs > 0
};

struct HostObjectDeleter {
  void operator()(BaseObject* object) const { BaseObject::Free(object); }
};
using OwnedPolygonObject = std::unique_ptr<PolygonObject, HostObjectDeleter>;

class BaseDraw;
struct ProceduralDisplayRecord;

class AbstractProceduralGeometry {
public:
  virtual ~AbstractProceduralGeometry() = default;
  virtual bool HasData() const { return true; }
  // Reads the node (null: nothing changes); called once, right after construction.
  virtual void ReadFromNode(const OtNode* node, const ProceduralPreviewOptions& options) = 0;
  virtual void ReleaseData() {}
  // A new host object of the geometry at `scale` (file to document units), or null.
  virtual BaseObject* CreateHostObject(double scale) const = 0;

  // Viewport drawing (ProceduralDrawing.cpp). The record arrives reset with its mode set; a
  // geometry may change the mode to one it can fill. The view's matrix is set by the caller.
  virtual void FillDisplayRecord(ProceduralDisplayRecord& record) const;
  virtual void DrawShaded(BaseDraw* bd, const Vector& color) const = 0;
  virtual void DrawWire(BaseDraw* bd, const Vector& color) const = 0;
  virtual void DrawShadedWire(BaseDraw* bd, const Vector& color, const Vector& wireColor) const;
  virtual void DrawPoints(BaseDraw* bd, const Vector& color) const = 0;
  virtual void DrawSmooth(BaseDraw* bd, const Vector& color) const = 0;
  virtual void DrawSmoothWire(BaseDraw* bd, const Vector& color, const Vector& wireColor) const;
  virtual void DrawBounds(BaseDraw* bd, const Vector& color) const;

  const String& GetName() const { return _name; }
  const Matrix& GetMatrix() const { return _matrix; }
  const ProceduralBounds& GetBounds() const { return _bounds; }

protected:
  void ReadName(const OtNode* node);
  // The node's "matrix", then the data released for a bounds-only preview.
  void ReadMatrix(const OtNode* node, const ProceduralPreviewOptions& options);
  // Takes the motion keys after the first (elements first .. first × keys − 1) into the box.
  void IncludeMotionKeys(const OtArray* vectors, uint32_t first);
  // Gives a host object this geometry's matrix, its offset scaled.
  BaseObject* Placed(BaseObject* object, double scale) const;

  String _name;
  Matrix _matrix;
  ProceduralBounds _bounds;
};

class OstrelPolymeshGeometry : public AbstractProceduralGeometry {
public:
  bool HasData() const override;
  void ReadFromNode(const OtNode* node, const ProceduralPreviewOptions& options) override;
  void ReleaseData() override { _polygons.reset(); }
  BaseObject* CreateHostObject(double scale) const override;
  void FillDisplayRecord(ProceduralDisplayRecord& record) const override;
  void DrawShaded(BaseDraw* bd, const Vector& color) const override;
  void DrawWire(BaseDraw* bd, const Vector& color) const override;
  void DrawPoints(BaseDraw* bd, const Vector& color) const override;
  void DrawSmooth(BaseDraw* bd, const Vector& color) const override;
  const PolygonObject* GetPolygonObject() const { return _polygons.get(); }

private:
  void Optimize(const ProceduralPreviewOptions& options);
  OwnedPolygonObject _polygons;
};

class OstrelPointsGeometry : public AbstractProceduralGeometry {
public:
  bool HasData() const override { return !_positions.empty() || _bounds.valid; }
  void ReadFromNode(const OtNode* node, const ProceduralPreviewOptions& options) override;
  void ReleaseData() override { _positions.clear(); _positions.shrink_to_fit(); }
  BaseObject* CreateHostObject(double scale) const override;
  void FillDisplayRecord(ProceduralDisplayRecord& record) const override;
  void DrawShaded(BaseDraw* bd, const Vector& color) const override { DrawPoints(bd, color); }
  void DrawWire(BaseDraw* bd, const Vector& color) const override { DrawPoints(bd, color); }
  void DrawShadedWire(BaseDraw* bd, const Vector& color, const Vector&) const override { DrawPoints(bd, color); }
  void DrawPoints(BaseDraw* bd, const Vector& color) const override;
  void DrawSmooth(BaseDraw* bd, const Vector& color) const override { DrawPoints(bd, color); }
  void DrawSmoothWire(BaseDraw* bd, const Vector& color, const Vector&) const override { DrawPoints(bd, color); }
  const std::vector<Vector32>& GetPositions() const { return _positions; }

protected:
  // Reads "points": non-finite vectors become the origin and take part in the box.
  bool ReadPositions(const OtNode* node);
  std::vector<Vector32> _positions;
};

class OstrelCurvesGeometry : public OstrelPointsGeometry {
public:
  void ReadFromNode(const OtNode* node, const ProceduralPreviewOptions& options) override;
  void ReleaseData() override;
  BaseObject* CreateHostObject(double scale) const override;
  void FillDisplayRecord(ProceduralDisplayRecord& record) const override;
  void DrawShaded(BaseDraw* bd, const Vector& color) const override { DrawWire(bd, color); }
  void DrawWire(BaseDraw* bd, const Vector& color) const override;
  void DrawShadedWire(BaseDraw* bd, const Vector& color, const Vector&) const override { DrawWire(bd, color); }
  void DrawSmooth(BaseDraw* bd, const Vector& color) const override { DrawWire(bd, color); }
  void DrawSmoothWire(BaseDraw* bd, const Vector& color, const Vector&) const override { DrawWire(bd, color); }
  // Points per curve; their sum never exceeds the point count.
  const std::vector<uint32_t>& GetCurvePointCounts() const { return _curvePointCounts; }
  Int32 GetSplineType() const { return _splineType; }

private:
  std::vector<uint32_t> _curvePointCounts;
  Int32 _splineType = 4;  // Bézier
};

class OstrelInstanceGeometry : public AbstractProceduralGeometry {
public:
  bool HasData() const override { return _target && _target->HasData(); }
  // The accumulated matrix of the instance chain (walked at most `maxSteps` links).
  void ReadFromNode(const OtNode* node, const ProceduralPreviewOptions& options) override;
  BaseObject* CreateHostObject(double scale) const override;
  void FillDisplayRecord(ProceduralDisplayRecord& record) const override;
  void DrawShaded(BaseDraw* bd, const Vector& color) const override;
  void DrawWire(BaseDraw* bd, const Vector& color) const override;
  void DrawPoints(BaseDraw* bd, const Vector& color) const override;
  void DrawSmooth(BaseDraw* bd, const Vector& color) const override;
  // The target's box (both corners and both flags) becomes the instance's.
  void SetTarget(const AbstractProceduralGeometry* target);
  const AbstractProceduralGeometry* GetTarget() const { return _target; }
  void SetMaxChainLength(size_t steps) { _maxSteps = steps; }

private:
  const AbstractProceduralGeometry* _target = nullptr;  // a geometry of the same content
  size_t _maxSteps = 1 << 20;
};

class OstrelProceduralGeometry : public AbstractProceduralGeometry {
public:
  void ReadFromNode(const OtNode* node, const ProceduralPreviewOptions& options) override;
  BaseObject* CreateHostObject(double) const override { return nullptr; }
  void FillDisplayRecord(ProceduralDisplayRecord& record) const override;
  void DrawShaded(BaseDraw* bd, const Vector& color) const override { DrawBounds(bd, color); }
  void DrawWire(BaseDraw* bd, const Vector& color) const override { DrawBounds(bd, color); }
  void DrawShadedWire(BaseDraw* bd, const Vector& color, const Vector&) const override { DrawBounds(bd, color); }
  void DrawPoints(BaseDraw* bd, const Vector& color) const override { DrawBounds(bd, color); }
  void DrawSmooth(BaseDraw* bd, const Vector& color) const override { DrawBounds(bd, color); }
  void DrawSmoothWire(BaseDraw* bd, const Vector& color, const Vector&) const override { DrawBounds(bd, color); }
};

using ProceduralGeometryList = std::vector<std::unique_ptr<AbstractProceduralGeometry>>;
