struct Row {
  Int32 saver;
  const char* label;
};
bool HasNoAlpha(Int32 format) { return format == FILTER_BMP || format == 1103; }
const char* Extension(Int32 id) {
  switch (id) {
    case FILTER_TIF: return "tif";
    case 1103: return "iff";
    default:
      if (id == 1102) return "bmp";
      return nullptr;
  }
}
const Row kSavers[] = {
    {FILTER_TIF, "TIFF"},
    {1103, "IFF"},
};
// The same numbers as description ids, beside no saver name, are not read as savers.
Int32 Group(Int32 id) {
  switch (id) {
    case 1103: return 1;
    default: return 0;
  }
}
bool IsAutoTile(Int32 id) { return id == 1103; }
const Row kSettings[] = {
    {1103, "auto-tile"},
    {1102, "tiles"},
};
