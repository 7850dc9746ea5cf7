// Four-character codes: a code the host names is held to its name, written either way.
constexpr Int32 LV_TREE = HostFourCC("tree");
constexpr Int32 TREEVIEW_BORDER = GuiFourCC('b', 'r', 'd', 'r');
