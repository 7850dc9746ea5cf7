// The retired entries this upgrade reads: its own table.
enum : Int32 {
  kMix = NameId("mix"),
};
constexpr Int32 kFog = NameId("fog");
Int32 Density(const BaseContainer& data) { return data.GetInt32(NameId("fog", "density")); }
