// Messages, core messages and change classes: their values are held to their names in the
// calls that take them, whatever their size.
enum : Int32 { MSG_UPDATE = 1, MSG_CHANGE = 5 };
enum : Int32 { EVMSG_MATERIALSELECTION = -1009 };
enum DIRTYFLAGS : Int32 { DIRTYFLAGS_DATA = 4, DIRTYFLAGS_CHILDREN = 32, DIRTYFLAGS_ALL = -1 };
