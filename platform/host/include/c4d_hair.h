// The hair object (1017305) and the hair library (library 1018173) that generates its strands
// for rendering. Strands are "guides": a count, the segments of every guide and the points of
// all guides one after another (segments + 1 each); the material render data gives the
// thickness along a guide.
#pragma once
#pragma GCC visibility push(default)
#include <vector>
#include "c4d_baseobject.h"
#include "c4d_nodedata.h"

class BaseDocument;
class BaseThread;
class BaseVideoPost;

// The hair video post, which can generate every hair object's strands for a final render.
enum : Int32 { VPhair = 1017325 };

// Hair object settings.
enum : Int32 {
  HAIRSTYLE_GENERATE = 1031,  // Int32: geometry the hair object generates (0 none)
  HAIRSTYLE_RENDER = 1190,    // Bool: strands are generated for rendering
};

class HairGuides {
public:
  Int32 GetCount() const { return _count; }
  Int32 GetSegmentCount() const { return _segments; }
  // (segments + 1) points per guide, guide after guide; null without points.
  const Vector* GetPoints() const { return _points.empty() ? nullptr : _points.data(); }
  Int32 GetPointCount() const { return static_cast<Int32>(_points.size()); }

  Int32 _count = 0;
  Int32 _segments = 0;
  std::vector<Vector> _points;
  std::vector<Vector> _rootUvs;
};

// Thickness along a guide: root thickness to tip thickness, linear in t.
class HairMaterialData {
public:
  Float root = 0.0;
  Float tip = 0.0;
};

// One entry of the hair video post's list of hair it generated for the render.
struct HairVideoPostEntry {
  BaseObject* hair = nullptr;
  HairGuides* guides = nullptr;
  HairMaterialData* material = nullptr;
};

class HairLibrary {
public:
  // Locks the hair object for a document; false while it is busy (or locked).
  Bool Lock(BaseObject* hair, BaseDocument* doc, BaseThread* thread, Bool render, Int32 flags);
  void Unlock(BaseObject* hair);
  Bool IsBusy(BaseObject* hair);
  // The strands for rendering (counts -1: the object's own) and their material render data;
  // null when the object is not locked or makes no strands.
  HairGuides* GenerateRender(BaseObject* hair, Int32 flags, Int32 hairCount, Int32 segmentCount,
                             HairMaterialData** material);
  void FreeGuides(HairGuides*& guides);
  void FreeMaterialData(BaseObject* hair, HairMaterialData*& material);
  Vector GetRootUV(const HairGuides* guides, Int32 guide);
  Float GetThickness(const HairMaterialData* material, Int32 guide, Float t, Int32 point);
  // The hair video post's list (plug-in 1017325).
  Int32 GetVideoPostEntryCount(BaseVideoPost* videoPost);
  HairVideoPostEntry GetVideoPostEntry(BaseVideoPost* videoPost, Int32 index);
};

// The library, installed by the host (null when hair is not available).
HairLibrary* GetHairLibrary();

// Runs an object's own execution (its plug-in's Execute) for a document.
EXECUTIONRESULT ExecuteObject(BaseObject* op, BaseDocument* doc, BaseThread* thread, Int32 priority, EXECUTIONFLAGS flags);
#pragma GCC visibility pop
