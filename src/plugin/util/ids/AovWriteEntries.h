// The renderer's shader entries that write a shader network's value into a named AOV (their
// parameter "aov_name"), one for each value type.
#pragma once
#include "plugin/util/ids/RendererIds.h"

inline constexpr const char* kAovWriteEntries[] = {EntryNames::kAovWriteFloat, EntryNames::kAovWriteRgb,
                                                   EntryNames::kAovWriteInt, EntryNames::kAovWriteVector,
                                                   EntryNames::kAovWriteRgba};
