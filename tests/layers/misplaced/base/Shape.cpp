/*
 * Defines Shape::Area, which is 0 for every Shape; Shape::Sides in user/User.cpp adds 4 to it.
 */
#include "plugin/base/Shape.h"

int Shape::Area() const { return 0; }
