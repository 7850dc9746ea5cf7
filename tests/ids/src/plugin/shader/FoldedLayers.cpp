// A file still listed as left to fold whose entry names are all folded.
const char* kLayers[] = {EntryNames::kLayerRgba};
