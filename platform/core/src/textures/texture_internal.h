// What the texture system shares with the rest of the core: the metadata make-tx writes into
// every .tx file it makes (the source's file name and the option text of the run), read back
// by the texture queries; which paths name no readable file; the texture cache flush; the
// shipped colour configuration.
#pragma once
#include <string>

#include "ox/types.h"

namespace ox {
// Standard tags of the tiled files, the ones the image library keeps.
inline constexpr const char* kTxSourceAttribute = "DocumentName";
inline constexpr const char* kTxOptionsAttribute = "ImageDescription";

// Why a path names no file a texture can be read from: a folder, or a named pipe, device or
// socket, whose opening waits for a writer or reads for ever (a pipe named like a picture once
// hung the render for good). Empty for a regular file and for
// a path that is not there (the reader names that).
std::string NotAFile(const std::string& path);
// Forgets every file the texture system read.
void FlushTextureCache();
// The colour configuration the core ships with (its path; empty when unknown).
const std::string& ShippedColorConfigPath();
// The configuration a colour manager node reads (the shipped one without a node).
std::string ColorConfigPathOf(const OtNode* colorManager);
}  // namespace ox
