/*
 * Writes a numeric range into a settings container twice, under the plain description ids and
 * under those for array elements. The id tables and the value array in each WriteTo share one
 * order (minimum, maximum, slider minimum, slider maximum, step), and one index walks them
 * together.
 */
#include "plugin/registry/GuiProperties.h"

#include <iterator>

#include "c4d_description.h"
#include "plugin/util/ids/ArrayElementSettingIds.h"

namespace {

constexpr Int32 kPlainIds[] = {DESC_MIN, DESC_MAX, DESC_MINSLIDER, DESC_MAXSLIDER, DESC_STEP};
constexpr Int32 kElementIntIds[] = {ARRAY_ELEMENT_INT_MIN, ARRAY_ELEMENT_INT_MAX, ARRAY_ELEMENT_INT_MINSLIDER,
                                    ARRAY_ELEMENT_INT_MAXSLIDER, ARRAY_ELEMENT_INT_STEP};
constexpr Int32 kElementFloatIds[] = {ARRAY_ELEMENT_FLOAT_MIN, ARRAY_ELEMENT_FLOAT_MAX, ARRAY_ELEMENT_FLOAT_MINSLIDER,
                                      ARRAY_ELEMENT_FLOAT_MAXSLIDER, ARRAY_ELEMENT_FLOAT_STEP};
// The loops take their length from kPlainIds, so a table of another length must not compile. The
// order of the entries is not checked.
static_assert(std::size(kElementIntIds) == std::size(kPlainIds) && std::size(kElementFloatIds) == std::size(kPlainIds));

}  // namespace

void IntGuiProperties::WriteTo(BaseContainer& settings) const {
  const Int32 values[] = {minimum, maximum, sliderMinimum, sliderMaximum, step};
  static_assert(std::size(values) == std::size(kPlainIds));
  for (size_t i = 0; i < std::size(kPlainIds); ++i) {
    settings.SetInt32(kPlainIds[i], values[i]);
    settings.SetInt32(kElementIntIds[i], values[i]);
  }
}

void FloatGuiProperties::WriteTo(BaseContainer& settings) const {
  const double values[] = {minimum, maximum, sliderMinimum, sliderMaximum, step};
  static_assert(std::size(values) == std::size(kPlainIds));
  for (size_t i = 0; i < std::size(kPlainIds); ++i) {
    settings.SetFloat(kPlainIds[i], values[i]);
    settings.SetFloat(kElementFloatIds[i], values[i]);
  }
  // Written once, outside the loop, because the unit has no array element id here.
  settings.SetInt32(DESC_UNIT, unit);
}
