// "layer_rgba" and OxNodeIs(node, "image") in a comment are not read.
const char* kLayers[] = {"layer_rgba"};
bool IsImage(OtNode* node) { return OxNodeIs(node, OtString("image")); }
ShaderNodePtr MakeImage(Build& build) { return CreateEntryNode(build, "image", 0, 0, "image"); }
Int32 MixId() { return NameId("layer_rgba", "mix1"); }
Int32 AddId() { return NameId(EntryNames::kLayerRgba, "add1"); }
const char* Title() { return "image"; }
String Key(const Json& json) { return json["image"] + json["layer"]; }
// The entry comes from the constant; the final "image" is the new node's own name, not an entry.
OtNode* MakeLayer(Universe* universe) { return OxNode(universe, EntryNames::kLayerRgba, "image"); }
// The parameter is known only at run time, so the id is hashed then: "width" gives the id of
// "image.width".
Int32 ParamOf(const std::string& name) { return ParamIdHash("image." + name); }
