// Viewport drawing of procedural preview geometry: the box edges and the display records
// that the buffered viewport display merges. Arrays come from the host allocator and are
// released with the record; a line set may share the face vertices (freed once).
#pragma once
#include "c4d.h"
#include "plugin/procedural/ProceduralGeometry.h"

class BaseDraw;

// What a display record holds (its mode).
enum : Int32 {
  kRecordNothing = 0,
  kRecordBoxLines = 1,  // 24 unindexed vertices
  kRecordPoints = 2,
  kRecordWireLines = 3,  // index pairs
  kRecordTrianglesWithLines = 4,
  kRecordSmooth = 5,
  kRecordSmoothWithLines = 6,
};

struct ProceduralDisplayRecord {
  ProceduralDisplayRecord() = default;
  ~ProceduralDisplayRecord() { Release(); }
  ProceduralDisplayRecord(const ProceduralDisplayRecord&) = delete;
  ProceduralDisplayRecord& operator=(const ProceduralDisplayRecord&) = delete;

  // Frees the arrays and zeroes the counts (the shared line vertices once).
  void Release();

  Matrix matrix;
  Int32 mode = 0;
  Int32 vertexCount = 0;
  Float32* vertices = nullptr;  // float triples
  Float32* normals = nullptr;   // one per vertex, smooth modes only
  Int32 indexCount = 0;
  Int32* indices = nullptr;
  Int32 lineVertexCount = 0;
  Float32* lineVertices = nullptr;  // may be `vertices` itself
  Int32 lineIndexCount = 0;
  Int32* lineIndices = nullptr;
};

// The 12 box edges as 24 vertices (float triples, host allocator), in the order P0–P1,
// P1–P2, P2–P3, P3–P0, P4–P5, P5–P6, P6–P7, P7–P4, P0–P4, P1–P5, P2–P6, P3–P7.
void MakeBoxLineVertices(const ProceduralBounds& bounds, Int32& count, Float32*& vertices);
// The same edges as view lines (flags NOCLIP_D).
void DrawBoxLines(const ProceduralBounds& bounds, BaseDraw* bd);
