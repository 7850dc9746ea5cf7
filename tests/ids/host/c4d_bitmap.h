// Image savers: their small ids are held to where they stand beside the savers' names.
constexpr Int32 FILTER_TIF = 1100;
constexpr Int32 FILTER_BMP = 1102;
constexpr Int32 FILTER_IFF = 1103;
