namespace AovNames {
inline constexpr char kBeauty[] = "RGBA";
}  // namespace AovNames
namespace AovIds {
inline constexpr Int32 kBeauty = NameId(AovNames::kBeauty);
}  // namespace AovIds
