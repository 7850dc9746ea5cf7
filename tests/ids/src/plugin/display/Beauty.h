/* Gets at the beauty AOV by its hashed name and by AovIds::kBeauty, itself made from the text
   "RGBA". */
Int32 BeautyId() { return ParamIdHash("RGBA"); }
constexpr Int32 kBeautyId = 2089500001;
bool IsBeauty(Int32 id) { return id == AovIds::kBeauty; }
const char* kLabel = "RGBA";
