// Host element types of seven digits or more are held to; six-digit description ids are not.
enum : Int32 {
  Xwrapper = 1036433,
  LIGHT_AREADETAILS_SHAPE = 100015,
};
