// The nesting bound of the JSON files the host reads (documents, edits files, answers files).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hostapp {

// Arrays and objects nest at most this deep in a JSON file the host reads: far above what a
// document's own limits allow (256 levels of elements or values), far below what copying or
// printing a value recursively survives.
constexpr std::size_t kMaxJsonNesting = 1024;

// Scans the text before it is parsed; empty when no array or object in it opens deeper than
// `limit`, else the reason with the place of the first one that does, as
// `objects[0].children[0]…: nests deeper than 1024 levels`.
std::string JsonNestingError(std::string_view text, std::size_t limit = kMaxJsonNesting);

}  // namespace hostapp
