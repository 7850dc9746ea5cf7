#pragma once
// Reads a universe into a render job: image size, region and buckets from the options,
// the ray caster's scene from cameras, shapes, shaders and lights, and the drivers of
// the "outputs" lines.
#include <memory>
#include <string>

#include "ox/types.h"
#include "render_engine.h"

namespace ox::render {

struct JobSettings {
  int render_mode = 0;
  bool progressive = false;
  int progressive_min_aa = -3;
};

struct JobResult {
  int code = 0;  // OX_SUCCESS or an OX_ERROR_* code
  std::string error;
  std::unique_ptr<RenderJob> job;
  int target_aa = 0;
  int gi_samples[5] = {0, 0, 0, 0, 0};  // diffuse, specular, transmission, sss, volume
};

// Calls the Update method of every custom node the job uses.
JobResult BuildRenderJob(OtUniverse* universe, const JobSettings& settings);

// Anti-aliasing level of each pass: progressive renders rise from the minimum level
// through the coarse levels (-3 .. -1) and 1 up to `aa`; others have the one pass `aa`.
std::vector<int> PassLevels(int aa, bool progressive, int min_aa);

}  // namespace ox::render
