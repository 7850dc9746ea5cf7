namespace ParamNames {
inline constexpr char kFilename[] = "filename";
inline constexpr char kMax[] = "max";
}  // namespace ParamNames
