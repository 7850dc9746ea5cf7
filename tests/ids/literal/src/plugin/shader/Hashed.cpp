// NameId("image") in a comment is not read.
Int32 ImageId() { return NameId("image"); }
// The entry and its parameter share one dotted string here, where NameId takes them as two
// arguments.
Int32 FilenameId() { return ParamIdHash("image.filename"); }
Int32 ColorId() { return Id("flat.color"); }
Int32 MixId() { return ShaderParamTable::EntryId("layer_rgba", "mix1"); }
UInt32 MaskId() { return HashName("object_mask"); }
maxon::Id Output() { return maxon::Id("output"); }
Int32 Named() { return NameId(EntryNames::kImage) + NameId(kEntry, "scale"); }
