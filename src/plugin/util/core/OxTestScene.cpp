#include "plugin/util/core/OxTestScene.h"

void BuildTestScene(OtUniverse* universe, OtArray* outputs) {
  OtNode* options = OxUniverseGetOptions(universe);
  OxNodeSetStr(options, OtString("name"), OtString("options"));
  OxNodeSetInt(options, OtString("xres"), 640);
  OxNodeSetInt(options, OtString("yres"), 480);
  OxNodeSetInt(options, OtString("AA_samples"), 3);
  if (outputs) OxNodeSetArray(options, OtString("outputs"), outputs);
  OxNodeSetInt(options, OtString("threads"), 1);
  OxNodeSetVec(OxNode(universe, OtString("persp_camera"), OtString("/camera")), OtString("position"), 0, 0, 1.14f);
  OxNodeSetVec(OxNode(universe, OtString("sphere"), OtString("/sphere")), OtString("position"), 0, 0, 0);
  OxNodeSetVec(OxNode(universe, OtString("point_light"), OtString("/light")), OtString("position"), -0.5f, 0.5f, 0.5f);
}
