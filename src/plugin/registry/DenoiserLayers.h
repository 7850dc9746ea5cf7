// The image layers that the denoiser imagers of a display driver's chain write besides the
// layers they select (each selected layer again, under its name with the imager's suffix).
#pragma once
#include "plugin/registry/ImageLayer.h"

class BaseDocument;
class BaseObject;

// The further layers the denoisers of displayDriver's imager chain write for layers (a null
// driver: only the imagers that apply to every driver), in chain order; each new layer has
// the layer it was made from as its only child. A malformed selection is logged and selects
// nothing.
ImageLayerList CollectDenoiserLayers(BaseDocument* doc, BaseObject* displayDriver, const ImageLayerList& layers);
