// Holds the id of the entry "old_fog" as a compile-time constant, computed from its text.
constexpr Int32 kRetiredFog = NameId("old_fog");
