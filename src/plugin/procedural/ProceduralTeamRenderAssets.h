// The files of a procedural object's Team Render folders (parameters 310 to 314), shared by
// the object's asset collection and its translator. Folders named "/" are refused; a
// symbolic link whose target lies outside its folder is left out; the listing stops at
// kMaxTeamRenderFolderFiles files, with `capped` set.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class BaseContainer;

inline constexpr size_t kMaxTeamRenderFolderFiles = 10000;

std::vector<std::string> ListTeamRenderFolderFiles(const BaseContainer& data, size_t limit, bool& capped);
