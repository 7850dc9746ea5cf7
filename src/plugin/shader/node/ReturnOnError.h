// Early return of a failed step in the description builders, which chain many host calls that
// each answer a maxon::Result<void>.
#pragma once
#include "maxon/result.h"

#define RETURN_ON_ERROR(expression)                                     \
  do {                                                                  \
    if (maxon::Result<void> done_ = (expression); !done_) return done_; \
  } while (false)
