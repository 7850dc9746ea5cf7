// 1036433 in a comment is not read.
bool IsWrapper(Int32 type) { return type == 1036433; }
