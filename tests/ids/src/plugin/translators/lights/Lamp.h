// "image.width" and ParamIdHash("image.filename") in a comment are not read.
Int32 FileId() { return ParamIdHash("image.filename"); }
Int32 Width(const BaseContainer& bc) { return bc.GetInt32(Param("image.width")); }
const char* kEntry = "image";
Int32 HeightId() { return ParamIdHash("image.height"); }
