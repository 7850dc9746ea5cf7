// Request 1096: the procedural object's preview as display lists for the buffered viewport
// display. The header phase sets the list's mode, matrix and colour; the fill phase appends
// the box and one merged batch per record mode.
//
// List fields as this object uses them: `reservedFlag` is the object-space switch (the
// batches are in the list matrix's space), `filled` the single-colour switch, `changeCount`
// the version that MarkChanged advances.
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "c4d_baseobject.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/procedural/ProceduralDrawing.h"
#include "plugin/viewport/OstrelViewportDisplay.h"

namespace {

// Record mode by display mode: smooth with lines and smooth swap places.
constexpr Int32 kRecordModes[] = {kRecordNothing,  kRecordBoxLines,        kRecordPoints, kRecordWireLines,
                                   kRecordTrianglesWithLines, kRecordSmoothWithLines, kRecordSmooth};
// The table is indexed by display mode, so a changed last mode without a matching entry stops the
// build instead of reading past the end.
static_assert(std::size(kRecordModes) == kProceduralDisplaySmooth + 1);

Int32 RecordModeOf(Int32 displayMode) {
  return displayMode >= kProceduralDisplayNone && displayMode <= kProceduralDisplaySmooth ? kRecordModes[displayMode]
                                                                                          : kRecordBoxLines;
}

Vector32 ToFloat(const Vector& v) { return Vector32(static_cast<Float32>(v.x), static_cast<Float32>(v.y), static_cast<Float32>(v.z)); }

}  // namespace

// Merges the records of one mode into one batch (lines: their line sets); nothing when
// they hold no vertices.
void MergeDisplayRecords(const std::vector<std::unique_ptr<ProceduralDisplayRecord>>& records, Int32 mode,
                         ViewportDisplayList& list, bool lines) {
  // The first pass only adds up sizes, so that the arrays are allocated once; the second pass
  // copies.
  Int32 vertexCount = 0, indexCount = 0;
  for (const auto& r : records) {
    if (r->mode != mode) continue;
    vertexCount += lines ? r->lineVertexCount : r->vertexCount;
    indexCount += lines ? r->lineIndexCount : r->indexCount;
  }
  if (vertexCount == 0) return;
  UInt32 kind = 0;
  // Kind 1 stands for line batches and 2 for triangles; points keep 0. A mode that combines faces
  // with lines is merged twice, once for each value of `lines`.
  if (mode == kRecordBoxLines || mode == kRecordWireLines) kind = 1;
  else if (mode == kRecordTrianglesWithLines || mode == kRecordSmoothWithLines) kind = lines ? 1 : 2;
  else if (mode == kRecordSmooth) kind = 2;
  auto data = std::make_unique<ViewportDisplayData>(kind);
  data->vertexCount = vertexCount;
  data->indexCount = indexCount;
  // A mesh's line set shares its face vertices, so the lines of smooth records carry their
  // normals too.
  const bool withNormals = mode == kRecordSmooth || mode == kRecordSmoothWithLines;
  // Allocate is given no sizes, so both counts have to be set before it.
  data->Allocate(withNormals, false);
  if (lines) {
    data->useConstantColor = true;
    data->constantColor = Vector32(0.0f, 0.0f, 0.0f);
  }
  Int32 vertexBase = 0, indexAt = 0;
  for (const auto& r : records) {
    if (r->mode != mode) continue;
    const Int32 count = lines ? r->lineVertexCount : r->vertexCount;
    const Float32* vertices = lines ? r->lineVertices : r->vertices;
    for (Int32 i = 0; vertices && i < count; ++i) {
      const Vector p(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]);
      data->positions[vertexBase + i] = ToFloat(r->matrix * p);
      // Normals exist per face vertex, so the index is also checked against that count when the
      // line set is being copied.
      if (withNormals && r->normals && i < r->vertexCount) {
        const Vector n(-r->normals[3 * i], -r->normals[3 * i + 1], -r->normals[3 * i + 2]);
        // The normal is turned without the matrix offset and then brought back to length 1,
        // because the matrix may scale: (0, 0, 1) under a scale of 2 becomes (0, 0, -2), then (0,
        // 0, -1). A zero normal stays zero and avoids the division.
        Vector mapped = r->matrix.TransformVector(n);
        const Float length = mapped.GetLength();
        if (length > 0.0) mapped = mapped / length;
        data->normals[vertexBase + i] = ToFloat(mapped);
      }
    }
    const Int32 ownIndices = lines ? r->lineIndexCount : r->indexCount;
    const Int32* indices = lines ? r->lineIndices : r->indices;
    // Indices count from the record's own first vertex and are shifted to its place in the batch:
    // after a record of 4 vertices, the next one's index 0 becomes 4.
    for (Int32 i = 0; indices && i < ownIndices; ++i)
      data->indices[indexAt++] = static_cast<UInt32>(indices[i] + vertexBase);
    // Advances even when the record has no vertex array, so that later records keep the places the
    // first pass counted for them.
    vertexBase += count;
  }
  list.displayData.push_back(std::move(data));
}

// The header phase asks for neither the box nor the preview, so the cost of loading falls on the
// fill phase.
void OstrelProcedural::FillDisplayData(BaseObject* op, ViewportDisplayList* list, bool fill) {
  if (!list) return;
  const BaseContainer* bc = op->GetDataInstance();
  BaseDocument* doc = op->GetDocument();
  if (op->GetEditorMode() == MODE_OFF || !IsShownForDisplay(op)) {
    list->drawMode = 0;
    return;
  }
  const bool box = bc->GetBool(PROCEDURAL_DRAW_BOX, true);
  Int32 mode = RecordModeOf(bc->GetInt32(PROCEDURAL_DISPLAY_MODE));
  const bool generate = bc->GetBool(PROCEDURAL_GENERATE_GEOMETRY);
  if (!fill) {
    // Gives the list a mode to draw the box with. Only the header does this: in the fill phase the
    // mode stays at nothing, which the tests below rely on.
    if (mode == kRecordNothing && box) mode = kRecordBoxLines;
    list->reservedFlag = true;
    list->drawMode = mode;
    bool changed = false;
    {
      std::lock_guard lock(_mutex);
      // The exchange stands first so that it always runs. Behind the comparison it could be
      // skipped, and the pending refresh would mark the list a second time on the next pass.
      changed = std::exchange(_displayRefresh, false) || generate != _lastGenerate;
      _lastGenerate = generate;
    }
    if (changed) list->MarkChanged();
    const Float s = GetUnitScaleRatio(op, doc);
    Matrix m = op->GetMg();
    // Only the axes are scaled, not the offset: with a ratio of 100, a point at x = 2 lies 200
    // from the object's origin, and the origin stays put.
    m.v1 *= s;
    m.v2 *= s;
    m.v3 *= s;
    list->transform = m;
    list->unitScale = s;
    list->filled = true;
    // Values other than 4 and 5 leave the list's colour as it was.
    const Int32 colorMode = bc->GetInt32(PROCEDURAL_COLOR_MODE, 4);
    if (colorMode == 4) {
      // The comparison relies on the numeric order of the record modes, with the face modes from
      // kRecordTrianglesWithLines upwards.
      const bool shaded = mode == kRecordPoints || mode >= kRecordTrianglesWithLines;
      Vector color = shaded ? Vector(0.35, 0.38, 0.4) : Vector(0.0, 0.0, 0.0);
      ObjectColorProperties properties;
      op->GetColorProperties(&properties);
      // The object's own colour, when switched on, replaces the grey or black default.
      if (properties.usecolor != ID_BASEOBJECT_USECOLOR_OFF) color = properties.color;
      list->displayColor = ToFloat(color);
    } else if (colorMode == 5) {
      list->displayColor = ToFloat(bc->GetVector(PROCEDURAL_COLOR));
    }
    return;
  }
  ProceduralBounds bounds;
  if (box && GetBounds(doc, op, bounds)) {
    auto data = std::make_unique<ViewportDisplayData>(1);
    Float32* vertices = nullptr;
    Int32 count = 0;
    // The vertex array is allocated by the call and owned here; it is freed once its values are
    // copied.
    MakeBoxLineVertices(bounds, count, vertices);
    data->vertexCount = count;
    data->Allocate(false, false);
    for (Int32 i = 0; vertices && i < count; ++i)
      data->positions[i] = Vector32(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]);
    DeleteMem(vertices);
    data->boundingBox = true;
    // Beside a shape mode the box is black; as the only display it sets no constant colour of its
    // own.
    if (mode != kRecordNothing) {
      data->useConstantColor = true;
      data->constantColor = Vector32(0.0f, 0.0f, 0.0f);
    }
    list->displayData.push_back(std::move(data));
  }
  if (mode == kRecordNothing || generate) return;
  // Held until the end of the function, so a Clear on another thread cannot free the geometry
  // during the walk.
  const ProceduralGeometrySnapshot geometry = GetGeometry(doc, op, GetPreviewOptions(op, doc));
  if (!geometry) return;
  std::vector<std::unique_ptr<ProceduralDisplayRecord>> records;
  for (const auto& g : *geometry) {
    auto record = std::make_unique<ProceduralDisplayRecord>();
    // Set before the geometry fills the record; merging then goes by the mode the record holds
    // afterwards.
    record->mode = mode;
    g->FillDisplayRecord(*record);
    records.push_back(std::move(record));
  }
  constexpr std::pair<Int32, bool> kMergeOrder[] = {
      {kRecordPoints, false},         {kRecordBoxLines, false},   {kRecordWireLines, false},
      {kRecordTrianglesWithLines, false}, {kRecordTrianglesWithLines, true}, {kRecordSmooth, false},
      {kRecordSmoothWithLines, false}, {kRecordSmoothWithLines, true}};
  // Faces are appended before the lines of the same mode. Modes without records add no batch.
  for (const auto& [recordMode, lines] : kMergeOrder) MergeDisplayRecords(records, recordMode, *list, lines);
}
