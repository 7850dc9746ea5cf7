// Writes the path on the given node under its "filename" parameter, spelt out or through
// ParamNames, and the x resolution on the options node reached through that node's scene.
void ExportDriver(OtNode* node, const char* path) {
  OxNodeSetStr(node, "filename", path);
  OxNodeSetStr(node, OtString("filename"), path);
  OxNodeSetInt(OptionsNode(SceneOf(node)), "xres", 640);
  OxNodeSetStr(node, ParamNames::kFilename, path);
  OxNodeGetFlt(node, "own_setting");
  // OxNodeSetInt(node, "yres", 480);
  Log("OxNodeSetInt(node, \"yres\", 480)");
}
