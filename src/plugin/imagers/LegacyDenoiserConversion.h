// Documents of older versions marked AOVs for OptiX denoising on the AOV objects (setting
// 110) of drivers that carry their file's level under 999900. The conversion turns those
// marks into OptiX denoiser imagers: one for all drivers when a single driver holds every
// mark, else one per driver limited to it, in driver order. The level is removed once the
// imagers are in the render settings (or none were due), so a document that has no render
// settings yet keeps it and converts later. Unless the render device is the GPU, the
// renderer's pixel filter becomes the box filter. Running it twice changes nothing.
#pragma once
#include "c4d.h"

void ConvertLegacyDenoiserSettings(BaseDocument* doc);
