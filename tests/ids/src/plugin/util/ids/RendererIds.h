/*
 * Names entries as text and builds parameter ids from them at compile time; EntryNames has to come
 * first because kImageHeight is made from its kImage.
 */
namespace EntryNames {
inline constexpr char kImage[] = "image";
inline constexpr char kLayerRgba[] = "layer_rgba";
}  // namespace EntryNames

namespace ParamIds {
inline constexpr Int32 kImageFilename = NameId("image", "filename");
inline constexpr Int32 kImageHeight = NameId(EntryNames::kImage, "height");
}  // namespace ParamIds
