#include "plugin/registry/GuiProperties.h"

#include "c4d_description.h"

namespace {

constexpr Int32 kPlainIds[] = {DESC_MIN, DESC_MAX, DESC_MINSLIDER, DESC_MAXSLIDER, DESC_STEP};
constexpr Int32 kFirstElementIntId = 1001;
constexpr Int32 kFirstElementFloatId = 1006;

}  // namespace

void IntGuiProperties::WriteTo(BaseContainer& settings) const {
  const Int32 values[] = {minimum, maximum, sliderMinimum, sliderMaximum, step};
  for (int i = 0; i < 5; ++i) {
    settings.SetInt32(kPlainIds[i], values[i]);
    settings.SetInt32(kFirstElementIntId + i, values[i]);
  }
}

void FloatGuiProperties::WriteTo(BaseContainer& settings) const {
  const double values[] = {minimum, maximum, sliderMinimum, sliderMaximum, step};
  for (int i = 0; i < 5; ++i) {
    settings.SetFloat(kPlainIds[i], values[i]);
    settings.SetFloat(kFirstElementFloatId + i, values[i]);
  }
  settings.SetInt32(DESC_UNIT, unit);
}
