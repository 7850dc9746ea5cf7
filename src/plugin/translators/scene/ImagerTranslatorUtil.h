// The parameter utility of imager translators: "input" (the link to the previous imager of
// the chain), "enable" (the video post's switch) and "layer_selection" (the selection
// settings) are written by the imager translator itself and get no host item.
#pragma once
#include "plugin/parameters/TranslatorUtil.h"

class ImagerTranslatorUtil : public TranslatorUtil {
public:
  bool IsParameterExported(const C4DOxParam* param) const override;
};

// The process-wide instance, made on first use.
ImagerTranslatorUtil* GetImagerTranslatorUtil();

// The imager video post's on/off switch (its disabled bit); null counts as off and is left
// alone.
bool IsVideoPostEnabled(const BaseList2D* videoPost);
void SetVideoPostEnabled(BaseList2D* videoPost, bool enable);
