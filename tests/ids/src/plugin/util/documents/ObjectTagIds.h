// Description ids of eight digits or more are held to; smaller ones repeat by design, and are held
// to only in a file that includes this table or names its element type.
enum : Int32 {
  OSTREL_TAG_TEXTURE_TAG = 1006037319,
  OSTREL_TAG_CAMERA_ENTRY = 101001,
  OSTREL_TAG_EXPORT_PREF = 1106,
  OSTREL_TAG_PREF_SPACE = 1111,
};
