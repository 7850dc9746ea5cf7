/*
 * Gathers the files below up to five folder parameters into one list, skipping unusable folders
 * and links that lead outside, until the limit is reached.
 */
#include "plugin/procedural/ProceduralTeamRenderAssets.h"

#include <filesystem>

#include "c4d.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/documents/MaterialQueries.h"

namespace {

// Whether the file stays inside the folder once its links are followed.
bool StaysInside(const std::filesystem::path& folder, const std::string& file) {
  std::error_code error;
  if (!std::filesystem::is_symlink(file, error)) return true;
  const std::filesystem::path target = std::filesystem::weakly_canonical(file, error);
  if (error) return false;
  // Compares whole path components, not characters: a target in "/a/textures" is not inside
  // "/a/tex", though the text starts the same. The folder must already be canonical, as the target
  // is.
  auto f = folder.begin(), t = target.begin();
  for (; f != folder.end(); ++f, ++t)
    if (t == target.end() || *f != *t) return false;
  return true;
}

}  // namespace

std::vector<std::string> ListTeamRenderFolderFiles(const BaseContainer& data, size_t limit, bool& capped) {
  std::vector<std::string> files;
  capped = false;
  for (Int32 id = PROCEDURAL_TEAM_RENDER_FOLDERS; id < PROCEDURAL_TEAM_RENDER_FOLDERS + 5 && !capped; ++id) {
    const std::string folder = FilenameToStdString(data.GetFilename(id));
    std::error_code error;
    if (folder.empty() || folder == "/" || !std::filesystem::is_directory(folder, error)) continue;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    for (const std::string& file : ListFilesRecursive(folder)) {
      if (!StaysInside(root, file)) continue;
      // Tested before adding, so capped means that a further file was found: with a limit of 3,
      // three files leave it false and a fourth sets it, which also ends the outer loop.
      if (files.size() >= limit) {
        capped = true;
        break;
      }
      files.push_back(file);
    }
  }
  return files;
}
