#include "plugin/base/Shape.h"

namespace {
struct Local {
  int Count() const;
};
}  // namespace

int Local::Count() const { return 1; }
// Shape::Sides() in a comment is not read.
int Shape::Sides() const {
  return Shape::Area() + 4;
}
