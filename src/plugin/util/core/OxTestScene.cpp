#include "plugin/util/core/OxTestScene.h"

#include "plugin/util/ids/RendererIds.h"

void BuildTestScene(OtUniverse* universe, OtArray* outputs) {
  OtNode* options = OxUniverseGetOptions(universe);
  OxNodeSetStr(options, OtString("name"), OtString("options"));
  OxNodeSetInt(options, OtString("xres"), 640);
  OxNodeSetInt(options, OtString("yres"), 480);
  OxNodeSetInt(options, OtString("AA_samples"), 3);
  if (outputs) OxNodeSetArray(options, OtString("outputs"), outputs);
  OxNodeSetInt(options, OtString("threads"), 1);
  OxNodeSetVec(OxNode(universe, OtString(EntryNames::kPerspCamera), OtString("/camera")), OtString("position"), 0, 0,
               1.14f);
  OxNodeSetVec(OxNode(universe, OtString(EntryNames::kSphere), OtString("/sphere")), OtString("position"), 0, 0, 0);
  OxNodeSetVec(OxNode(universe, OtString(EntryNames::kPointLight), OtString("/light")), OtString("position"), -0.5f,
               0.5f, 0.5f);
}
