// The element's own folder declares its descriptions' ids as it likes.
enum : Int32 { OWN_TAG_SWITCH = 1106 };
bool IsObjectTag(Int32 type) { return type == kOstrelObjectTagId; }
