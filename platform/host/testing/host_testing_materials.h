// Test controls of the material-preview library, materials and their render set-up.
#pragma once
#pragma GCC visibility push(default)

namespace host_testing {

// Whether the material-preview library answers (true by default).
void SetMaterialPreviewLibraryAvailable(bool available);

// Render-sample contexts (VolumeData) allocated and not yet freed.
int LiveRenderSampleContexts();

}  // namespace host_testing
#pragma GCC visibility pop
