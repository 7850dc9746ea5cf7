void SetResolution(OtNode* options) {
  OxNodeSetInt(options, "xres", 640);
  OxNodeSetInt(options, "yres", 480);
}
// The id of the entry "max", a number ParamNames' text "max" does not make an id.
constexpr Int32 kMaxEntry = 193499019;
// The id of "image.max", which the id table makes from ParamNames' constant.
constexpr Int32 kImageMaxId = 1937876668;
