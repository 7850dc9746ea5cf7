// Brings a shader network stored by an older version of the plug-in up to the current
// renderer node definitions, by the disk level the material was written with: renamed
// input ports, pass-through inputs that bump and normal-map nodes lost, the alpha source
// mode, the colour spaces of images stored as linear. Stages run from the first one a
// level needs to the last.
#pragma once
#include "c4d.h"

class GvNodeMaster;

void UpgradeShaderNetwork(BaseMaterial* material, GvNodeMaster* master, Int32 level);
