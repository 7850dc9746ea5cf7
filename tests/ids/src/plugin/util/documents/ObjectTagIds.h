// Description ids of eight digits or more are held to; smaller ones repeat by design.
enum : Int32 {
  OSTREL_TAG_TEXTURE_TAG = 1006037319,
  OSTREL_TAG_CAMERA_ENTRY = 101001,
};
