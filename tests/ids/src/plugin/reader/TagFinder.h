// Names the table's element type without including the table.
bool IsObjectTag(Int32 type) { return type == kOstrelObjectTagId; }
enum : Int32 { kSpace = 7, kPrefSpace = 1111 };
