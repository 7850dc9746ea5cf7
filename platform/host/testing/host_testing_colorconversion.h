// Test controls of the host's material colour conversion (library 450000274).
#pragma once
#pragma GCC visibility push(default)
#include <string>
#include <vector>

namespace hosttest {

// One material handed to a conversion context, with the context's set-up.
struct MaterialColorConversionRecord {
  std::string material;  // the material's name
  std::string from, to;
  std::string renderingSpace, display, view, thumbnailView;
  bool flag = false;
};

// Every conversion since the last clear, oldest first.
std::vector<MaterialColorConversionRecord> MaterialColorConversions();
void ClearMaterialColorConversions();

}  // namespace hosttest
#pragma GCC visibility pop
