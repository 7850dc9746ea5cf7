namespace ParamIds {
inline constexpr Int32 kImageFilename = NameId("image", "filename");
}  // namespace ParamIds
