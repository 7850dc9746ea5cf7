/*
 * Keeps parameter names as text and, beside them, ids made from entry and parameter; kImageMax
 * reuses kMax, which makes it the id of "image.max".
 */
namespace ParamNames {
inline constexpr char kFilename[] = "filename";
inline constexpr char kMax[] = "max";
}  // namespace ParamNames
namespace ParamIds {
inline constexpr Int32 kImageFilename = NameId("image", "filename");
inline constexpr Int32 kImageMax = NameId("image", ParamNames::kMax);
inline constexpr Int32 kImageWidth = NameId("image", "width");
}  // namespace ParamIds
