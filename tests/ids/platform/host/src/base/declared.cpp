// Declarations in a source file: one of a function defined in another file is reported.
void Shared(int value);
void Later(const char* text);
const Vector kSize(200.0);
struct Holder {
  void Member();
};
// Written over several lines: reported at its first line, unless defined below.
void SharedOver(int value,
                const char* text);
void Spread(int value,
            int count);
void Later(const char* text) { Shared(text[0]); }
void Spread(int value,
            int count) {
  SharedOver(value + count, nullptr);
}
