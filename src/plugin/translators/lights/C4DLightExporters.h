// Per-kind exporters of the host light: each names the renderer light entry of one light
// kind and writes what only that kind has (cone angles, quad corners, cylinder ends,
// photometric files). The host light translator owns one exporter for the light's current
// kind and swaps it when the kind changes. The sky-dome kind has no host setting of its
// own; its exporter serves lights that ask for it directly.
#pragma once
#include <memory>

#include "c4d.h"
#include "ox/ox.h"

class AbstractLightTranslator;
class AbstractTranslator;

// Light kinds of the host light, each with its own exporter; -1 none.
enum LightKind : Int32 {
  kLightKindNone = -1,
  kLightKindPoint = 0,
  kLightKindSpot = 1,
  kLightKindDistant = 2,
  kLightKindQuad = 3,
  kLightKindCylinder = 4,
  kLightKindDisc = 5,
  kLightKindMesh = 6,
  kLightKindSkyDome = 7,
  kLightKindPhotometric = 8,
};

class AbstractC4DLightExporter {
public:
  AbstractC4DLightExporter(AbstractLightTranslator* translator, Int32 kind, Float32 intensityScale)
      : _translator(translator), _kind(kind), _intensityScale(intensityScale) {}
  virtual ~AbstractC4DLightExporter() = default;
  AbstractC4DLightExporter(const AbstractC4DLightExporter&) = delete;
  AbstractC4DLightExporter& operator=(const AbstractC4DLightExporter&) = delete;

  // The renderer light's matrix from the light's global matrix.
  virtual Matrix AdjustMatrix(const Matrix& global) { return global; }
  virtual void Init() {}
  virtual void ComputeDirtyFlags() {}
  virtual void PropagateUpdateFlags() {}
  virtual void OnQueuedForRemoval() {}
  virtual void OnUpdated() {}
  virtual const char* GetNodeEntryName() const = 0;
  // Colour, intensity and shadows at step 0.
  virtual void Export(Int32 step);

  // The mesh light's geometry translator as of the last export; null for other kinds.
  virtual AbstractTranslator* GetMeshTranslator() const { return nullptr; }

  Int32 GetKind() const { return _kind; }
  Float32 GetIntensityScale() const { return _intensityScale; }

protected:
  BaseList2D* Light() const;
  OtNode* Node() const;
  Float ReadFloat(Int32 id) const;
  Int32 ReadInt32(Int32 id) const;
  bool ReadBool(Int32 id) const;
  Vector ReadVector(Int32 id) const;
  Float UnitScale() const;
  // A colour or float setting through the entry's descriptor when there is one, else as
  // the plain value.
  void ExportColor(const char* name, Int32 id);
  void ExportFloat(const char* name, Int32 id);

  AbstractLightTranslator* _translator;  // not owned
  Int32 _kind;
  Float32 _intensityScale;
};

// The exporter of a kind; null for kLightKindNone and for kinds without an exporter here.
std::unique_ptr<AbstractC4DLightExporter> CreateC4DLightExporter(Int32 kind, AbstractLightTranslator* translator);
