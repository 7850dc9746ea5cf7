// The scatter object (1055097): scatters points over the polygons and splines of another object (its
// surface link) and renders them as a renderer "points" node, instanced with its own children
// as shapes. It holds no geometry: it builds one sampler per surface object, generates a
// point set on demand and hands a fresh one to the scatter translator through request 1901.
//
// Generations run one at a time per object: the render's export thread (1901) and the main
// thread (the viewport) may both ask, and both rebuild the samplers. The notice parameters are
// written on the main thread only; a run elsewhere leaves its notice for the next main-thread
// call.
#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "c4d.h"
#include "plugin/scatter/ScatterDependencyState.h"
#include "plugin/scatter/ScatterGeo.h"
#include "plugin/scatter/ScatterOverlapGrid.h"
#include "plugin/scatter/ScatterPointData.h"
#include "plugin/scatter/ScatterShapeDisplay.h"
#include "plugin/scatter/ScatterSurfaceState.h"

struct ViewportDisplayList;

// The most points one generation makes, whatever the mode and settings.
inline constexpr UInt64 kScatterPointLimit = 10000000;

class OstrelScatter : public ObjectData {
public:
  static NodeData* Alloc();

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode* node) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;
  DRAWRESULT Draw(BaseObject* op, DRAWPASS drawpass, BaseDraw* bd, BaseDrawHelp* bh) override;

  // Fills target with the object's points (see the generation stages of ScatterGenerator).
  void GeneratePoints(BaseObject* op, ScatterPointData& target, const Vector& defaultColor, Float64 fraction);
  void RebuildSamplers(BaseObject* op);
  // Keeps each effector's strength with it when the effector list changes.
  static void SyncEffectorWeights(BaseObject* op);

  const std::vector<std::unique_ptr<ScatterGeo>>& GetSamplers() const { return _samplers; }

  // Request 1096: the list's header (fill false) or its records (fill true), from the same
  // cache the viewport drawing uses.
  void FillDisplayData(BaseObject* op, ViewportDisplayList* list, Bool fill);
  // Rebuilds the per-shape display records for the display mode.
  void BuildShapeDisplays(BaseObject* op, BaseDocument* doc, Int32 displayMode);
  void ClearShapeDisplays() { _shapeCaches.clear(); }

  // Drawing of the cached points (viewport thread). Colour mode 1 takes the shape colours,
  // 2 the point colours, anything else the default colour.
  void DrawPoints(BaseDraw* bd, Int32 colorMode, const Vector& defaultColor) const;
  void DrawAxes(BaseDraw* bd, BaseObject* op, Float axisSize) const;
  void DrawShapeBoxes(BaseDraw* bd, BaseObject* op, Int32 colorMode, const Vector& defaultColor) const;
  void DrawShapeWires(BaseDraw* bd, BaseObject* op, Int32 colorMode, const Vector& defaultColor) const;
  void DrawShapesShaded(BaseDraw* bd, BaseObject* op, Int32 colorMode, const Vector& defaultColor) const;

  const ScatterPointData& GetDrawPoints() const { return _drawPoints; }
  ScatterPointData& DrawPointsForTest() { return _drawPoints; }
  const std::vector<std::unique_ptr<ScatterShapeDisplay>>& GetShapeDisplays() const { return _shapeCaches; }

private:
  struct Notice {
    Bool show = false;
    String text;
  };
  // What the viewport's cached points were generated from.
  struct DrawKey {
    ScatterDependencyState state;
    Float64 fraction = 1.0;
    Int32 mode = 0;
    std::vector<ObjectDirtyStamp> shapeStamps;
  };
  // The same dependency state and exactly the same fraction.
  static bool DrawStateMatches(const DrawKey& a, const DrawKey& b);
  // The same display mode and the same dirty stamps of the shapes' hierarchies, entry by entry.
  static bool ShapeStampsMatch(const DrawKey& a, const DrawKey& b);
  void DeleteSamplers();
  // Writes a notice left by a run off the main thread.
  void ApplyPendingNotice(BaseObject* op);
  void HandOverNotice(BaseObject* op, const Notice& notice);
  // Request 1096's list header: its draw mode and colours, from the refreshed cache.
  void DescribeDisplayList(BaseObject* op, ViewportDisplayList* list);
  // Whether the viewport shows the object at all.
  static bool IsShown(BaseObject* op);
  // Generates the cached points again when anything they depend on changed; answers whether
  // it did. The default colour of the display mode is written to defaultColor.
  bool RefreshDrawCache(BaseObject* op, BaseDocument* doc, Vector& defaultColor);
  // The colour of point i in a colour mode.
  Vector PointColor(UInt32 i, Int32 colorMode, const Vector& defaultColor) const;
  // The visible display record of point i's shape, or null.
  const ScatterShapeDisplay* ShapeDisplayOf(UInt32 i) const;

  std::mutex _generation;
  std::vector<std::unique_ptr<ScatterGeo>> _samplers;
  // The overlap removal's grid, kept between generations (under _generation): its cell table,
  // entries and centres run to tens of megabytes at a million points, and new pages each time
  // cost more than the removal's own work.
  ScatterOverlapGrid _overlapGrid;
  ScatterPointData _refillBatch;  // the overlap removal's refill batches, kept as the grid is
  ScatterSurfaceState _surfaceState;
  std::mutex _noticeLock;
  std::optional<Notice> _pendingNotice;

  // The viewport's cache (main thread only): what the cached points were made from, the
  // points and the shape records.
  DrawKey _drawKey;
  ScatterPointData _drawPoints;
  std::vector<std::unique_ptr<ScatterShapeDisplay>> _shapeCaches;
};

// New samplers for the polygon and spline objects that represent the surface hierarchy.
std::vector<std::unique_ptr<ScatterGeo>> CreateScatterGeos(BaseObject* surface, ScatterMode mode, const String& selection);
// Sets the notice parameters 238/239, touching the container only when they change.
void SetScatterNotice(BaseObject* op, Bool show, const String& text);
