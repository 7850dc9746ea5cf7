// A name table's rows take the entry's name constant.
#define ROWS(ROW) \
  ROW(image, DEPTH, EntryId("image", "depth")) \
  ROW(image, SIZE, EntryId(EntryNames::kImage, "size"))
