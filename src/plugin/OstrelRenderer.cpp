/*
 * Registers the render-settings video post, which the host then creates through Alloc.
 */
#include "plugin/OstrelRenderer.h"

namespace {

constexpr const char* kDescriptionResource = "ostrel_renderer";
// Saved with the settings and handed back to Read.
constexpr Int32 kDataLevel = 1000167;

}  // namespace

Bool OstrelRenderer::Register() {
  return RegisterVideoPostPlugin(kRendererVideoPostId, GeLoadString(kRendererVideoPostId), 0, &OstrelRenderer::Alloc,
                                 String(kDescriptionResource), kDataLevel, 0);
}
