// Finding the files on disk that a pattern path stands for: the frames of a '#' sequence
// (or of a name whose frame number is taken as one frame of a sequence), the tiles of a
// "<udim>" texture and of a "<tile>" texture. Only the pattern's own folder is searched;
// hidden files never match. Patterns must be absolute.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Appends the sequence's files whose frame is in frames (every frame when it is empty).
void FindFileSequence(const std::string& pattern, const std::set<std::int32_t>& frames,
                      std::vector<std::string>& files);
void FindAllSequenceFiles(const std::string& pattern, std::vector<std::string>& files);
// Smallest and largest frame of the sequence's files; both -1 when there are none.
void GetFileSequenceRange(const std::string& pattern, std::int32_t& first, std::int32_t& last);
// A "<udim>" token matches four digits.
void FindUdimSet(const std::string& pattern, std::vector<std::string>& files);
// A "<tile>" token matches "_u" digit "_v" digit.
void FindTileSet(const std::string& pattern, std::vector<std::string>& files);
// '#' sequence first, then UDIM, then tile; a plain path expands to nothing.
void ExpandFileSet(const std::string& pattern, std::vector<std::string>& files);
// The byte-wise first file of the set; empty when there is none.
std::string GetFirstFileOfSet(const std::string& pattern);
