/*
 * Hands out a pointer to a function-local static, which callers must not delete.
 */
#include "plugin/VolumeTranslatorUtil.h"

VolumeTranslatorUtil* GetVolumeTranslatorUtil() {
  static VolumeTranslatorUtil util;
  return &util;
}
