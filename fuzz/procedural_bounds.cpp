// The box of a scene file as its table of contents and its metadata "bounds" give it: the
// first byte chooses the form (even: a table-of-contents first line with its leading word;
// odd: the metadata value), the rest is the text. A box that is accepted is never inverted.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugin/procedural/ProceduralBoundsFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool toc = (data[0] % 2) == 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (toc) text = text.substr(0, text.find('\n'));
  ProceduralBounds bounds;
  if (ParseBoundsLine(text, toc ? 1 : 0, bounds)) {
    for (int axis = 0; axis < 3; ++axis)
      if (!(bounds.min[axis] <= bounds.max[axis])) std::abort();
  }
  return 0;
}
