// A file left to fold: its entry names are not reported.
const char* kLayers[] = {"layer_rgba"};
