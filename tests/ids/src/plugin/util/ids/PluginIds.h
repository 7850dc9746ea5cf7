/* Gives plug-in ids names as inline constants, so files that include them share one definition of
   each. */
inline constexpr Int32 kMaterialId = 1033991;
inline constexpr Int32 kNodeId = 1033990;
inline constexpr Int32 kNodeAgainId = 1033990;
