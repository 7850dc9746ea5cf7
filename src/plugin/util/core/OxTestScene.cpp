/*
 * Fills a universe with a small fixed scene by setting options and creating three nodes. Nothing
 * is rendered here.
 */
#include "plugin/util/core/OxTestScene.h"

#include "plugin/util/ids/RendererIds.h"

void BuildTestScene(OtUniverse* universe, OtArray* outputs) {
  OtNode* options = OxUniverseGetOptions(universe);
  OxNodeSetStr(options, OtString(ParamNames::kName), OtString("options"));
  OxNodeSetInt(options, OtString(ParamNames::kXres), 640);
  OxNodeSetInt(options, OtString(ParamNames::kYres), 480);
  OxNodeSetInt(options, OtString(ParamNames::kAASamples), 3);
  // Null outputs leave the options node's own outputs as they are.
  if (outputs) OxNodeSetArray(options, OtString(ParamNames::kOutputs), outputs);
  OxNodeSetInt(options, OtString(ParamNames::kThreads), 1);
  // The camera stands 1.14 units along z from the sphere's centre, with the light on the same
  // side.
  OxNodeSetVec(OxNode(universe, OtString(EntryNames::kPerspCamera), OtString("/camera")), OtString(ParamNames::kPosition), 0, 0,
               1.14f);
  OxNodeSetVec(OxNode(universe, OtString(EntryNames::kSphere), OtString("/sphere")), OtString(ParamNames::kPosition), 0, 0, 0);
  OxNodeSetVec(OxNode(universe, OtString(EntryNames::kPointLight), OtString("/light")), OtString(ParamNames::kPosition), -0.5f,
               0.5f, 0.5f);
}
