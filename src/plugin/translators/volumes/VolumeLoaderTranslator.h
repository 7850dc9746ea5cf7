// Host volume loader (1039866) → a renderer "volume" node reading the loader's VDB file.
// A '#' pattern, or the frame number of the file name, makes the file a sequence whose frame
// follows the loader's timing (fixed frame, document frame, or first/last/offset/speed/loop).
// Dirty state: the geometry base's. Motion keys: "matrix"; file, grids and velocity grids
// are written at step 0 only.
#pragma once
#include <optional>

#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/util/ids/RendererIds.h"

// The loader's timing parameters.
struct VolumeLoaderTiming {
  Int32 first = 0;
  Int32 last = 0;
  Int32 offset = 0;
  Float speed = 1.0;
  bool loop = false;
};

// The sequence frame shown at a document frame; none outside the range without a loop.
// A loop cycles with the period last - first and never leaves [first, last]; with
// last == first it shows first.
std::optional<Int32> MapLoaderFrame(const VolumeLoaderTiming& timing, Int32 documentFrame);

class VolumeLoaderTranslator : public AbstractGeometryTranslator {
public:
  VolumeLoaderTranslator(BaseList2D* element, RenderContext* context);

  bool IsVolume() const override { return true; }
  Int32 GetTagNodeEntryId() override;
  // The element's matrix with its axes scaled from the file's unit to the renderer's.
  Matrix GetGlobalMatrix() override;
  TagTranslatorUtil* GetTagTranslatorUtil() override;
  const char* GetNodeEntryName() override { return EntryNames::kVolume; }
  void Export(Int32 step) override;

private:
  // The file to read now. noFrame tells that the file is a sequence of which no frame applies
  // now (the node is then disabled, whatever name a scene file keeps).
  std::string ResolveFile(const BaseContainer& data, bool& noFrame);
};
