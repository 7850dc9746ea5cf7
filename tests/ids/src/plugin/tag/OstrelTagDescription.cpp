// A file left to fold: its spelt name is not reported.
Int32 FileId() { return ParamIdHash("image.filename"); }
