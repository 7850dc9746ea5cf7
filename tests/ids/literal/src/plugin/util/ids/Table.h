/* Builds the id of the sky entry's intensity at compile time; inline lets including files share
   one definition. */
inline constexpr Int32 kSkyIntensity = NameId("sky", "intensity");
