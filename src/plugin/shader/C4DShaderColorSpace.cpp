#include "plugin/shader/C4DShaderColorSpace.h"

#include "c4d_baseshader.h"
#include "c4d_hosttypes.h"

namespace {

// The bitmap shader's colour profile setting.
constexpr Int32 kBitmapColorProfile = 2017;

}  // namespace

String GetC4DShaderColorSpace(const BaseShader* shader) {
  if (!shader || shader->GetType() != Xbitmap) return String();
  switch (shader->GetDataInstance()->GetInt32(kBitmapColorProfile)) {
    case 0: return String("auto");
    case 1: return String("linear sRGB");
    case 2: return String("sRGB");
    default: return String();
  }
}
