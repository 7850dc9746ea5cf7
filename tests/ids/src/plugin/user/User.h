// 262700200 in a comment is the hash of "image" and is not read.
const char* text = "1033991 in a string is not read";
constexpr Int32 kFileName = 1737748425;
bool IsMaterial(Int32 type) { return type == 1033991 || type == kMaterialId; }
constexpr Int32 kNamed = NameId("image");
constexpr Int32 kOther = 1000491;
bool IsWrapper(Int32 type) { return type == 1036433; }
constexpr Int32 kShapeParameter = 100015;
// 0xFD091 is 1036433 in decimal, the same value IsWrapper tests.
bool IsWrapperToo(Int32 type) { return type == 0xFD091; }
constexpr Int32 kUserMaterialId = kMaterialId;
// With kMaterialId at 1033991, kFirstUserId is 1033992 and kOtherMaterial goes back to 1033991.
enum : Int32 { kFirstUserId = kMaterialId + 1, kOtherMaterial = kMaterialId };
constexpr Int32 kShape = LIGHT_AREADETAILS_SHAPE;
constexpr Int32 kTextureTagLink = 1006037319;
constexpr Int32 kCameraEntry = 101001;
// The second enumerator comes to 101001, the number kCameraEntry spells out.
enum : Int32 { USER_MATERIAL_ID = kMaterialId, kTagCameraEntry = OSTREL_TAG_CAMERA_ENTRY };
