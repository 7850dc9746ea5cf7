// The memory a render's picture needs, checked before the render starts: a picture larger than
// the process may hold once ended the program in the runtime's abort, part-way through.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The bytes a final render of width x height pixels holds at least: the host's float picture
// and the renderer's buffers of its pixels.
std::uint64_t PictureBytes(std::uint64_t width, std::uint64_t height);

// The memory this process may still take: the least of what its address-space and data limits
// leave and what the system has available; nothing when none of them is known.
std::optional<std::uint64_t> UsableMemoryBytes();

// A size for a message: "4.1 GB", "512.0 MB".
std::string MemoryText(std::uint64_t bytes);
