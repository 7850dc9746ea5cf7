#pragma once
// The text of an overlay imager: the tokens the renderer fills in itself, and the lines
// broken to the width the picture leaves them.
#include <map>
#include <string>
#include <vector>

#include "base/core_internal.h"

namespace ox::render {

// The renderer's tokens and their values, by token.
using OverlayTokens = std::map<std::string, std::string>;

// The tokens the universe's options and camera and the machine give, read as the render
// begins: "<frame>", "<fps>", "<timecode>", "<resolution>", "<samples>", "<fov>",
// "<render_device>", "<render_device_info>", "<cpu_info>", "<gpu_info>", "<gpu_driver>",
// "<gpu_memory>", "<date>", "<time>", "<ostrel_version>", "<os>" and "<hostname>".
OverlayTokens ReadOverlayTokens(const OtUniverse* universe);

// The text with `tokens` replaced, and those of the pass just finished: "<frame_time>" (the
// frame's render time so far, `frame_seconds`) and "<memory>" (the memory the process uses
// now). Other tokens stay as written.
std::string ExpandOverlayTokens(const std::string& text, OverlayTokens tokens, double frame_seconds);

// The lines broken at blanks so that none is longer than `columns` characters; a word
// longer than that is cut.
std::vector<std::string> WrapOverlayLines(const std::vector<std::string>& lines, std::size_t columns);

}  // namespace ox::render
