/* Returns the same text from two overrides, but only the first gives it as an entry name; the
   second is a label. */
class ImageNode : public Node {
  const char* GetNodeEntryName() override { return "image"; }
  const char* GetLabel() override { return "image"; }
};
