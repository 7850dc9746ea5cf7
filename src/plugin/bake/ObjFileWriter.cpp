// The OBJ text of a baked universe: one block per mesh of the core's processed geometry,
// indices running across the whole file.
#include <cstdio>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "ox/geometry.h"
#include "plugin/bake/ObjExporter.h"
#include "plugin/util/files/ReplacingFile.h"
#include "plugin/util/ids/RenderHintNames.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

struct UniverseDestroyer {
  void operator()(OtUniverse* universe) const { OxUniverseDestroy(universe); }
};

struct UnitScaleFree {
  void operator()(UnitScaleData* value) const { UnitScaleData::Free(value); }
};

// The stream's default form of a value widened to 64 bits (six significant digits).
void WriteNumber(std::FILE* file, float value) { std::fprintf(file, " %g", static_cast<double>(value)); }

std::vector<OtNode*> NodesOfMask(OtUniverse* universe, int mask) {
  std::vector<OtNode*> nodes;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, mask);
  while (!OxNodeIteratorFinished(it))
    if (OtNode* node = OxNodeIteratorGetNext(it)) nodes.push_back(node);
  OxNodeIteratorDestroy(it);
  return nodes;
}

OtMatrix FirstMatrix(const OtNode* node) {
  const OtArray* array = OxNodeGetArray(node, ParamNames::kMatrix);
  if (!array || OxArrayGetType(array) != OX_TYPE_MATRIX || OxArrayGetNumElements(array) == 0) return OxM4Identity();
  return OxArrayGetMtx(array, 0);
}

uint32_t Count(const OtArray* array) { return array ? OxArrayGetNumElements(array) : 0; }

class MeshWriter {
public:
  MeshWriter(std::FILE* file, const ObjExportOptions& options, Float factor)
      : _file(file), _options(options), _factor(factor) {
    const int flips = int(options.flipX) + int(options.flipY) + int(options.flipZ);
    // Host coordinates mirror z: an even number of flips reverses the winding back.
    _reverse = flips % 2 == 0;
  }

  void Write(const OtNode* mesh) {
    const std::string name = OxNodeGetName(mesh).str();
    std::fprintf(_file, "o %s\n", name.c_str());
    OtMatrix world = FirstMatrix(mesh);
    for (const OtNode* parent = OxNodeGetParent(mesh); parent; parent = OxNodeGetParent(parent))
      world = OxM4Mult(world, FirstMatrix(parent));
    const OtArray* vlist = OxNodeGetArray(mesh, ParamNames::kVlist);
    const OtArray* nlist = _options.normals ? OxNodeGetArray(mesh, "nlist") : nullptr;
    const OtArray* uvlist = _options.uvs ? OxNodeGetArray(mesh, ParamNames::kUvlist) : nullptr;
    WritePoints(vlist, world);
    WriteNormals(nlist, world);
    if (Count(uvlist) > 0) {
      for (uint32_t i = 0; i < Count(uvlist); ++i) {
        const OtVector2 uv = OxArrayGetVec2(uvlist, i);
        std::fputs("vt", _file);
        WriteNumber(_file, uv.x);
        WriteNumber(_file, uv.y);
        std::fputc('\n', _file);
      }
      std::fputc('\n', _file);
    }
    WriteFaces(mesh, name, Count(nlist) > 0, Count(uvlist) > 0);
    _vertexOffset += Count(vlist);
    _normalOffset += Count(nlist);
    _uvOffset += Count(uvlist);
  }

private:
  static float Flip(float value, bool flip) { return flip && value != 0.0f ? -value : value; }

  void WritePoints(const OtArray* vlist, const OtMatrix& world) {
    if (Count(vlist) == 0) return;
    for (uint32_t i = 0; i < Count(vlist); ++i) {
      Vector32 p;
      ConvertVectorToC4D32(OxM4PointByMatrixMult(world, OxArrayGetVec(vlist, i)), p, true, _factor);
      std::fputs("v", _file);
      WriteNumber(_file, Flip(p.x, _options.flipX));
      WriteNumber(_file, Flip(p.y, _options.flipY));
      WriteNumber(_file, Flip(p.z, _options.flipZ));
      std::fputc('\n', _file);
    }
    std::fputc('\n', _file);
  }

  void WriteNormals(const OtArray* nlist, const OtMatrix& world) {
    if (Count(nlist) == 0) return;
    for (uint32_t i = 0; i < Count(nlist); ++i) {
      const OtVector n = OxM4VectorByMatrixMult(world, OxArrayGetVec(nlist, i));
      // A flipped z keeps the renderer's z: the host's mirror and the flip cancel.
      const float z = _options.flipZ && n.z != 0.0f ? n.z : -n.z;
      std::fputs("vn", _file);
      WriteNumber(_file, Flip(n.x, _options.flipX));
      WriteNumber(_file, Flip(n.y, _options.flipY));
      WriteNumber(_file, z);
      std::fputc('\n', _file);
    }
    std::fputc('\n', _file);
  }

  void WriteFaces(const OtNode* mesh, const std::string& name, bool normals, bool uvs) {
    const OtArray* nsides = OxNodeGetArray(mesh, ParamNames::kNsides);
    const OtArray* vidxs = OxNodeGetArray(mesh, ParamNames::kVidxs);
    if (Count(nsides) == 0 || Count(vidxs) == 0) return;
    const OtArray* uvidxs = uvs ? OxNodeGetArray(mesh, "uvidxs") : nullptr;
    const OtArray* nidxs = normals ? OxNodeGetArray(mesh, "nidxs") : nullptr;
    const uint32_t corners = Count(vidxs);
    uint32_t start = 0;
    for (uint32_t p = 0; p < Count(nsides); ++p) {
      const uint32_t sides = OxArrayGetUInt(nsides, p);
      for (uint32_t k = 0; k + 2 < sides; ++k) {
        uint32_t triangle[3] = {start, start + 1 + k, start + 2 + k};
        if (_reverse) std::swap(triangle[0], triangle[2]);
        // A corner beyond the indices would leave an "f" line of fewer than three corners,
        // which no reader takes: the whole triangle is left out.
        bool valid = true;
        for (const uint32_t position : triangle)
          if (position >= corners) {
            RendererLogWarning("[objexporter] %s: Invalid vertex index: %u (num vertices: %u)", name.c_str(), position,
                               corners);
            valid = false;
          }
        if (!valid) continue;
        std::fputs("f", _file);
        for (const uint32_t position : triangle) {
          std::fprintf(_file, " %u", _vertexOffset + OxArrayGetUInt(vidxs, position));
          const bool hasUv = position < Count(uvidxs);
          if (hasUv) std::fprintf(_file, "/%u", _uvOffset + OxArrayGetUInt(uvidxs, position));
          if (position < Count(nidxs))
            std::fprintf(_file, hasUv ? "/%u" : "//%u", _normalOffset + OxArrayGetUInt(nidxs, position));
        }
        std::fputs(" \n", _file);
      }
      start += sides;
    }
    std::fputc('\n', _file);
  }

  std::FILE* _file;
  const ObjExportOptions& _options;
  Float _factor;
  bool _reverse = true;
  uint32_t _vertexOffset = 1, _normalOffset = 1, _uvOffset = 1;
};

}  // namespace

Int32 WriteObjFile(const std::string& path, const ObjExportOptions& options, RenderContext& context) {
  // Written beside the file and renamed into place, not opened in place: a failed export
  // leaves an older file whole, and a write that fails is an error of its own below.
  ReplacingFile file(path);
  if (!file.Get()) {
    RendererLogError("Failed to create OBJ file: %s", path.c_str());
    return OX_ERROR;
  }
  std::fprintf(file.Get(), "# Ostrel Renderer - OBJ export (generated by Tamrik %s)\n", kTamrikVersion);
  OtUniverse* universe = context.GetUniverse();
  if (OtNode* optionsNode = universe ? OxUniverseGetOptions(universe) : nullptr) {
    if (!OxNodeGetPtr(optionsNode, ParamNames::kCamera))
      OxNodeSetPtr(optionsNode, ParamNames::kCamera, OxNode(universe, EntryNames::kPerspCamera, "mycamera", nullptr));
  }
  if (OtRenderSession* session = context.GetRenderSession())
    OxRenderSetHintStr(session, RenderHintNames::kRenderContext, RenderContextNames::kBakeGeometry);
  if (universe)
    for (OtNode* shape : NodesOfMask(universe, OX_NODE_SHAPE))
      if (OxNodeIs(shape, EntryNames::kProcedural)) OxProceduralExpand(shape, nullptr);

  std::unique_ptr<OtUniverse, UniverseDestroyer> baked(OxUniverse());
  if (universe)
    for (OtNode* shape : NodesOfMask(universe, OX_NODE_SHAPE)) {
      if (!OxNodeIs(shape, EntryNames::kPolymesh) && !OxNodeIs(shape, EntryNames::kGinstance)) continue;
      if (!OxNodeGetProcessedGeometry(shape, baked.get()))
        RendererLogError("Failed to bake geometry: %s (%s)", OxNodeGetName(shape).c_str(),
                         OxNodeEntryGetName(OxNodeGetNodeEntry(shape)).c_str());
    }

  const Float documentCm = DocumentCentimeters(context.GetDocument());
  std::unique_ptr<UnitScaleData, UnitScaleFree> exportUnit(UnitScaleData::Alloc());
  exportUnit->SetUnitScale(options.scale, static_cast<DOCUMENT_UNIT>(options.unit));
  const Float sceneScale = context.GetUnitScale() != 0.0 ? context.GetUnitScale() : 1.0;
  // Renderer units back to document units, then document units into file units: a file in
  // metres of a document in centimetres holds a hundredth of the document's numbers. The
  // factor is the document unit's length over the file unit's, never the inverse, which would
  // write a metre document baked in centimetres ten thousand times too small.
  const Float factor = documentCm / UnitScaleToCentimeters(exportUnit.get()) / sceneScale;

  MeshWriter writer(file.Get(), options, factor);
  for (OtNode* mesh : NodesOfMask(baked.get(), OX_NODE_SHAPE))
    if (OxNodeIs(mesh, EntryNames::kPolymesh)) writer.Write(mesh);
  // A full disk must not read as a finished export: the failed write or rename is reported
  // ("Failed to write OBJ file") and the export fails.
  if (!file.Commit()) {
    RendererLogError("Failed to write OBJ file: %s", path.c_str());
    return OX_ERROR;
  }
  return OX_SUCCESS;
}
