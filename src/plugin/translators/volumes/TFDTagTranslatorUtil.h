// The object tag's parameters of TurbulenceFD containers ("volume_tfd"): exported by the base
// rules; a new tag gets a coarse step, velocity motion on and a velocity scale of one.
#pragma once
#include "plugin/parameters/TranslatorUtil.h"

// Object-tag parameters of TurbulenceFD containers whose names are not the renderer's.
enum : Int32 {
  kTFDTagMotionId = 1527828641,         // Bool: motion blur
  kTFDTagVelocityScaleId = 1505928985,  // Float
};

class TFDTagTranslatorUtil : public TagTranslatorUtil {
public:
  void SetTagDefaults(BaseContainer* container) override;
};

// The process-wide instance, made on first request.
TFDTagTranslatorUtil* GetTFDTagTranslatorUtil();
