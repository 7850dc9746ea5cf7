// The code of OSL shader nodes, typed by users into the OSL editor or read from .osl files and
// scene files: set as an "osl" node's code it compiles into the node's parameter list (or its
// errors), and a shader that compiles runs at a few shading points.
#include <cstdint>
#include <string>

#include "ox/ox.h"
#include "ox_testing_osl.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  OxBegin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string code(reinterpret_cast<const char*>(data), size);
  OtUniverse* universe = OxUniverse();
  OtNode* node = OxNode(universe, "osl", "/fuzz");
  OxNodeSetStr(node, "code", code.c_str());
  OxUniverseDestroy(universe);
  float out[3];
  char errors[256];
  for (const float uv : {0.0f, 0.3f, 1.0f}) OxTestingRunOsl(code.c_str(), uv, 1.0f - uv, out, errors, sizeof errors);
  return 0;
}
