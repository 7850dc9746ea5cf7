#include "plugin/util/files/OutputPaths.h"

#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FileUtils.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/text/StringUtils.h"

#include <string>

namespace
{
// Creates a missing folder with its parents; false when it is still missing afterwards.
bool EnsureFolder(const Filename& folder)
{
  if (GeFExist(folder, true))
    return true;
  GeFCreateDirRec(folder);
  return GeFExist(folder, true);
}

// A folder text made absolute against the working directory.
std::string AbsoluteFolder(const std::string& folder)
{
  return IsAbsolutePath(folder) ? folder : GetCurrentDirectory() + "/" + folder;
}

// "base_n.ext" for n = 1, 2, 3 ... (no ".ext" without an extension): the first name that no
// file in folder carries yet, or name itself when it is free.
Filename FreeFileName(const Filename& folder, const std::string& name)
{
  Filename target = folder + StdStringToFilename(name);
  const std::string base = GetFileBaseName(name);
  const std::string extension = GetFileExtension(name);
  for (int n = 1; GeFExist(target, false); ++n)
  {
    std::string candidate = base + "_" + std::to_string(n);
    if (!extension.empty())
      candidate += "." + extension;
    target = folder + StdStringToFilename(candidate);
  }
  return target;
}
} // namespace

std::string PathResolver::ResolveOutputPath(const std::string& path, const PathResolveOptions& options) const
{
  if (path.empty())
    return {};
  std::string text = path;
  if (text.find("$AOV") != std::string::npos)
    text = ReplaceAll(text, std::string("$AOV"), options.aov.empty() ? std::string("beauty") : options.aov);

  // An output is never looked up: with search on, a relative path is made absolute instead.
  PathResolveOptions withoutSearch = options;
  withoutSearch.search = false;
  text = Resolve(text, withoutSearch);
  if (options.search)
    text = MakeAbsolutePath(text);

  const std::string folder = GetFolderPath(text);
  // A folder that cannot be made is not reported here: the writer reports the file it cannot
  // write.
  if (!folder.empty())
    EnsureFolder(StdStringToFilename(folder));
  return text;
}

std::string PathResolver::ResolveOutputPathForFormat(const std::string& path, std::int32_t imageFormat,
                                                     std::uint32_t nameFormat,
                                                     const PathResolveOptions& options) const
{
  const std::int32_t frame = options.useExplicitFrame ? options.frame : frame_;
  return ResolveOutputPath(MakeOutputFileName(path, imageFormat, nameFormat, frame, false), options);
}

std::string PathResolver::MakeAbsolutePath(const std::string& path) const
{
  if (path.empty() || IsAbsolutePath(path))
    return path;
  std::string base;
  if (isRenderClient_)
  {
    if (NetRenderService* service = GetNetRenderService())
      base = StringToStdString(GetNetRenderJobFolder(service).GetString());
  }
  if (base.empty() && document_ != nullptr)
    base = StringToStdString(document_->GetDocumentPath().GetString());
  if (base.empty())
    base = StringToStdString(GeGetC4DPath(C4D_PATH_STARTUPWRITE).GetString());
  return base.empty() ? path : base + "/" + path;
}

std::string PathResolver::MakeProjectRelativePath(const std::string& path) const
{
  if (path.empty() || !IsAbsolutePath(path) || document_ == nullptr)
    return path;
  std::string docFolder = StringToStdString(document_->GetDocumentPath().GetString());
  if (docFolder.empty())
    return path;
  docFolder = NormalizeSeparators(AbsoluteFolder(docFolder), '/');
  const std::string texFolder = docFolder + "/tex";
  const std::string dir = NormalizeSeparators(GetFolderPath(path), '/');

  // Only a file in a subfolder of the texture or document folder counts as inside it.
  auto liesBelow = [&dir](const std::string& folder) {
    return dir.size() > folder.size() && StartsWith(dir.c_str(), folder.c_str()) && dir[folder.size()] == '/';
  };
  if (liesBelow(texFolder))
    return GetFileName(path);
  if (liesBelow(docFolder))
    return path.substr(docFolder.size() + 1);
  return path;
}

Filename PathResolver::MakeProjectRelativeFilename(const Filename& file) const
{
  return StdStringToFilename(MakeProjectRelativePath(StringToStdString(file.GetString())));
}

Filename SelectTextureFile(BaseDocument* document)
{
  Filename chosen;
  if (!FileSelect(chosen, FILESELECTTYPE_IMAGES, FILESELECT_LOAD, String("Select texture")) || chosen.IsEmpty())
    return Filename();

  const Filename relative = ActivePathResolver::Get(document)->MakeProjectRelativeFilename(chosen);
  if (relative != chosen)
    return relative;

  const Int32 answer = MessageDialog(String("This image is not in the project search path.\n"
                                            "Do you want to create a copy at the project location?"),
                                     GEMB_YESNO);
  if (answer != GEMB_R_YES)
    return chosen;

  const std::string docFolder =
      document != nullptr ? StringToStdString(document->GetDocumentPath().GetString()) : std::string();
  if (docFolder.empty())
    return chosen;
  const Filename texFolder = StdStringToFilename(AbsoluteFolder(docFolder)) + Filename("tex");
  if (!EnsureFolder(texFolder))
  {
    LogWarning("Can not create the project texture folder: %s", StringToStdString(texFolder.GetString()).c_str());
    return chosen;
  }
  const Filename target = FreeFileName(texFolder, StringToStdString(chosen.GetFileString()));
  if (!GeFCopyFile(chosen, target, 0))
  {
    // The document must not link a copy that does not exist: keep the chosen file.
    LogWarning("Can not copy the texture to the project: %s", StringToStdString(target.GetString()).c_str());
    return chosen;
  }
  return target.GetFile();
}
