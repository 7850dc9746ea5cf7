/*
 * Runs texture queries and an OSL code change as thread entry points. Input and results travel in
 * the job struct, so the caller must keep it alive until the thread has ended.
 */
#include "plugin/util/core/OxThreadJobs.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Largest pixel buffer a texture query allocates (4 GiB of floats).
constexpr uint64_t kMaxTextureFloats = (uint64_t{1} << 32) / sizeof(float);

}  // namespace

unsigned TextureQueryThread(void* data) {
  auto* job = static_cast<TextureQueryJob*>(data);
  if (!job || job->path.empty()) return 0;
  const char* path = job->path.c_str();
  bool ok = true;
  if (job->mode == 0) {
    // The chain stops at the first query that fails, and the later fields keep their old values.
    ok = OxTextureGetResolution(path, &job->width, &job->height) && OxTextureGetNumChannels(path, &job->channels) &&
         OxTextureGetBitDepth(path, &job->bitDepth) && OxTextureGetFormat(path, &job->format);
    if (ok) {
      // The sizes come from the file: refuse a buffer whose size overflows or is absurd.
      const uint64_t count = uint64_t{job->width} * job->height * job->channels;
      // The limit is 2^30 floats: 16384 × 16384 × 4 channels just fits. An empty image fails too.
      ok = count > 0 && count <= kMaxTextureFloats;
      if (ok) {
        job->pixels = std::make_unique<float[]>(count);
        ok = OxTextureLoad(OtString(path), true, 0, job->pixels.get(), count * sizeof(float));
      }
    }
  } else if (job->mode == 1) {
    ok = OxTextureGetNumChannels(path, &job->channels);
  }
  // A mode other than 0 or 1 queries nothing and counts as success.
  job->failed = ok ? 0 : 1;
  return static_cast<unsigned>(job->failed);
}

unsigned OslCodeThreadProc(void* data) {
  const auto* job = static_cast<const OslCodeJob*>(data);
  if (job && job->node) OxNodeSetStr(job->node, OtString(ParamNames::kCode), OtString(job->code));
  return 0;
}
