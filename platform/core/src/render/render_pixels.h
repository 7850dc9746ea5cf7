#pragma once
// Pixels of one bucket from the ray caster.
#include <vector>

#include "raycast/raycast.h"
#include "render_buckets.h"
#include "render_outputs.h"

namespace ox::render {

// Fills `out` (bucket width x height, rows from the top) for an anti-aliasing level:
// aa > 0 traces aa x aa evenly spread samples per pixel, averaging colour and alpha and
// taking depth, position and normal from the sample nearest the pixel centre; aa <= 0
// traces one sample per block of 2^-aa pixels (a coarse progressive pass) and gives it to
// every pixel of the block. `out` is empty or holds only pixels of the caster's scene: its
// records are cleared for the scene's light groups alone (raycast::Sample::Clear).
void RenderBucketPixels(const raycast::Raycaster& caster, const Bucket& bucket, int aa,
                        std::vector<PixelSample>& out);

}  // namespace ox::render
