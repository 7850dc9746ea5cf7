// Selection expressions and assignment statements of operators, written by users in operator
// graphs or read with scene files: the input's first NUL-separated piece is a selection, the
// others are statements; a parameter-setting operator with them runs over a small scene as a
// render applies it, and the scene must read as before once the edits are undone.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ox/ox.h"
#include "ox_testing_operators.h"
#include "support/FuzzSupport.h"

namespace {

struct UniverseDeleter {
  void operator()(OtUniverse* universe) const { OxUniverseDestroy(universe); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  OxBegin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> pieces = fuzz::SplitAtNul(data, size);
  if (pieces.empty()) return 0;
  const std::unique_ptr<OtUniverse, UniverseDeleter> universe(OxUniverse());
  OtNode* cube = OxNode(universe.get(), "polymesh", "/Cube");
  OxNode(universe.get(), "sphere", "/Sphere");
  OxNode(universe.get(), "point_light", "/Lamp");
  OtNode* shader = OxNode(universe.get(), "standard_surface", "/red");
  OxNodeSetPtr(cube, "shader", shader);
  OtNode* op = OxNode(universe.get(), "set_parameter", "/op");
  OxNodeSetStr(op, "selection", OtString(pieces[0].c_str()));
  const std::size_t count = pieces.size() < 17 ? pieces.size() - 1 : 16;
  OtArray* statements = OxArrayAllocate(static_cast<uint32_t>(count), 1, OX_TYPE_STRING);
  for (std::size_t i = 0; i < count; ++i) OxArraySetStr(statements, static_cast<uint32_t>(i), OtString(pieces[i + 1].c_str()));
  OxNodeSetArray(op, "assignment", statements);
  // The same selection moves what it picks.
  OtNode* move = OxNode(universe.get(), "set_transform", "/move");
  OxNodeSetStr(move, "selection", OtString(pieces[0].c_str()));
  OxNodeSetVec(move, "translate", 1, 2, 3);
  OxOpLink(op, move, -1);
  OxNodeSetPtr(OxUniverseGetOptions(universe.get()), "operator", move);
  OxTestingWithOperatorsApplied(universe.get(), nullptr);
  if (OxNodeGetByte(cube, "visibility") != 255 || OxNodeGetPtr(cube, "shader") != shader ||
      OxArrayGetMtx(OxNodeGetArray(cube, "matrix"), 0)[3][0] != 0.0f)
    std::abort();  // an edit outlived the render
  return 0;
}
