// The parameter utility of mesh-light tags: "mesh" is set by the mesh-light translator from
// the tagged object, never from the tag's settings, so the tag neither shows nor stores it.
#pragma once
#include "plugin/parameters/TranslatorUtil.h"

class OstrelMeshLightTagTranslatorUtil : public TranslatorUtil {
public:
  bool IsParameterExported(const C4DOxParam* param) const override;
};

// The process-wide instance.
OstrelMeshLightTagTranslatorUtil* SharedMeshLightTagTranslatorUtil();
