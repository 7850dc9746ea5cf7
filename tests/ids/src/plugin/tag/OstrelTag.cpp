// A file still listed as left to fold whose names are all folded.
Int32 FileId() { return ParamIds::kImageFilename; }
