// Volumes held in memory, handed to a renderer "volume" node as one VDB file: shared by the
// volume object, volume set and Pyro translators.
#pragma once
#include <cstdint>
#include <vector>

#include "c4d.h"
#include "maxon/result.h"
#include "ox/ox.h"

class BaseObject;
class RenderContext;

// Appends every host volume object of the object's cache, depth first in pre-order.
void CollectCacheVolumes(BaseObject* object, std::vector<BaseObject*>& volumes);

// Writes the volumes' grids as one in-memory VDB file into "filedata" and their names into
// "grids" (a grid without a name is named "density", on the volume too). On an error the
// node keeps what it had, except after a failed read, which leaves "filedata" null.
maxon::Error ExportInMemoryGrids(const std::vector<BaseObject*>& volumes, OtNode* node, RenderContext* context);

// "velocity_grids" ["velocity"] and "velocity_fps" the document's frame rate when enabled;
// "velocity_grids" null otherwise.
void ExportVelocityGrids(OtNode* node, RenderContext* context, bool enabled);

// Whether a renderer byte array can hold that many bytes (its count is 32-bit).
bool FitsByteArray(Int64 size);
