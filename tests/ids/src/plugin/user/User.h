// 262700200 in a comment is the hash of "image" and is not read.
const char* text = "1033991 in a string is not read";
constexpr Int32 kFileName = 1737748425;
bool IsMaterial(Int32 type) { return type == 1033991 || type == kMaterialId; }
constexpr Int32 kNamed = NameId("image");
constexpr Int32 kOther = 1000491;
bool IsWrapper(Int32 type) { return type == 1036433; }
constexpr Int32 kShapeParameter = 100015;
bool IsWrapperToo(Int32 type) { return type == 0xFD091; }
constexpr Int32 kUserMaterialId = kMaterialId;
enum : Int32 { kFirstUserId = kMaterialId + 1, kOtherMaterial = kMaterialId };
constexpr Int32 kShape = LIGHT_AREADETAILS_SHAPE;
