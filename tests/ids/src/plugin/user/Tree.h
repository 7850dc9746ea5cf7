// Uses four-character codes as settings ids, spelt as one string, as four characters or through
// the host's name LV_TREE.
constexpr Int32 kTreeColumn = HostFourCC("tree");
void Layout(BaseContainer& settings) {
  settings.SetBool(GuiFourCC('t', 'r', 'e', 'e'), true);
  settings.SetBool(HostFourCC("brdr"), true);
  settings.SetBool(HostFourCC("novs"), true);  // HostFourCC("tree") in a comment
  settings.SetBool(LV_TREE, true);
}
