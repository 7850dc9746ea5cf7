// Test controls of the material-preview library.
#pragma once

namespace host_testing {

// Whether the material-preview library answers (true by default).
void SetMaterialPreviewLibraryAvailable(bool available);

}  // namespace host_testing
