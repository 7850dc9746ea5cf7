#pragma once
// The text of an overlay imager: the tokens the renderer fills in itself, and the lines
// broken to the width the picture leaves them.
#include <string>
#include <vector>

#include "base/core_internal.h"

namespace ox::render {

// The text with the renderer's tokens replaced from the universe's options and the
// machine: "<frame>", "<fps>", "<resolution>", "<samples>", "<render_device>", "<date>",
// "<time>", "<ostrel_version>", "<os>" and "<hostname>". Other tokens stay as written.
std::string ExpandOverlayTokens(const std::string& text, const OtUniverse* universe);

// The lines broken at blanks so that none is longer than `columns` characters; a word
// longer than that is cut.
std::vector<std::string> WrapOverlayLines(const std::vector<std::string>& lines, std::size_t columns);

}  // namespace ox::render
