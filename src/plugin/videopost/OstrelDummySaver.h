// The image format "Ostrel drivers only (no output)": renders whose output only the
// renderer's own drivers write choose it, so that the host saves nothing.
#pragma once
#include "c4d.h"

inline constexpr Int32 kOstrelDummySaverId = 1035823;

class OstrelDummySaver : public BitmapSaverData {
public:
  // Writes nothing and reports success.
  Int32 Save(const Filename&, BaseBitmap*, BaseContainer*, Int32) override { return IMAGERESULT_OK; }
};
