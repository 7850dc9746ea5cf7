/* Gives two image ids, the width's made from its two name parts and the file's from a ParamIds
   constant. */
Int32 WidthId() { return NameId("image", "width"); }
Int32 FileId() { return ParamIds::kImageFilename; }
