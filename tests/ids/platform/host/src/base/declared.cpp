// Declarations in a source file: one of a function defined in another file is reported.
void Shared(int value);
void Later(const char* text);
const Vector kSize(200.0);
struct Holder {
  void Member();
};
void Later(const char* text) { Shared(text[0]); }
