/*
 * Resolves a texture name to its source files and their .tx files, and switches the scene between
 * the two. Setup clones the node, reads its colour space and calls Resolve, which expands
 * sequences and tiles into the parallel lists sourceFiles and txFiles and derives status and
 * missing from what is on disk. SwitchToTx and SwitchToSource use those lists to build the new
 * name, so they need an earlier Resolve. They write to the node and leave file, the lists and
 * status unchanged until Resolve runs again.
 */
#include "plugin/textures/OstrelTextureAsset.h"

#include "c4d_file.h"
#include "c4d_colorspace.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "ox/ox.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/shader/C4DShaderColorSpace.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FileSets.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The renderer "image" shader and its frame range (host ids on graph-view nodes, names on
// node-material graph nodes).
const OstrelShaderParam kTimingEnable(ParamIds::kImageTimingEnable, "timing_enable");
const OstrelShaderParam kTimingFrom(ParamIds::kImageTimingFrom, "timing_from");
const OstrelShaderParam kTimingTo(ParamIds::kImageTimingTo, "timing_to");

// The empty test comes first so that a source that was not found, stored as an empty string,
// counts as no file.
bool IsFile(const std::string& path) { return !path.empty() && GeFExist(Filename(StdStringToString(path))); }

std::string PathOf(const Filename& name) { return StringToStdString(name.GetString()); }
Filename FileOf(const std::string& path) { return Filename(StdStringToString(path)); }

bool HasTxSuffix(const std::string& path) { return FileOf(path).CheckSuffix(String(kTxExtension)); }

// Replaces the suffix and does not append one: "wood.png" becomes "wood.tx", not "wood.png.tx".
std::string PlainTxName(const std::string& path) {
  Filename name = FileOf(path);
  name.SetSuffix(String(kTxExtension));
  return PathOf(name);
}

// The name without its last suffix, as the host's file names give it.
std::string WithoutSuffix(const std::string& name) {
  Filename stripped = FileOf(name);
  stripped.ClearSuffix();
  return PathOf(stripped);
}

// Without the test an empty folder would turn "wood.png" into "/wood.png", a path at the root.
std::string JoinFolder(const std::string& folder, const std::string& name) { return folder.empty() ? name : folder + "/" + name; }

// The source of a .tx file, searched in the .tx file's own folder: the name the core recorded
// in the file first, then the first listed file that the naming rules accept.
std::string FindTxSource(const std::string& tx, AssetScanState* state) {
  const std::string folder = GetFolderPath(tx);
  const std::string txName = GetFileName(tx);
  const OtString recorded = OxTextureGetTxSourceFileName(OtString(tx));
  if (!recorded.empty()) {
    // Just the file name of the recorded path is used; its folder is ignored, so a .tx file moved
    // together with its source still finds it.
    const std::string name = GetFileName(recorded.str());
    const std::string path = JoinFolder(folder, name);
    if (MatchesTxSourceName(name, txName) && IsFile(path)) return path;
  }
  const std::string listedFolder = folder.empty() ? "." : folder;
  std::vector<std::string> listed;
  const std::vector<std::string>* files = &listed;
  // With a state the folder is listed once and reused by later textures. The pointer into the map
  // stays valid because std::map does not move its entries.
  if (state) {
    auto found = state->folderFiles.find(listedFolder);
    if (found == state->folderFiles.end()) found = state->folderFiles.emplace(listedFolder, ListFiles(listedFolder, false)).first;
    files = &found->second;
  } else {
    listed = ListFiles(listedFolder, false);
  }
  for (const std::string& path : *files) {
    const std::string name = GetFileName(path);
    // The .tx file itself is skipped by path and by name, since the listing may spell its folder
    // differently.
    if (!path.empty() && path != tx && name != txName && MatchesTxSourceName(name, txName)) return path;
  }
  // An empty result is a normal outcome; Resolve stores it as the source entry.
  return {};
}

void AddFrames(Int32 from, Int32 to, std::set<Int32>& frames) {
  // A range of 0 to 0 counts as not set, and a reversed one adds nothing. From 1 to 3 adds 1, 2
  // and 3, both ends included.
  if (from > to || (from == 0 && to == 0)) return;
  for (Int32 frame = from; frame <= to; ++frame) frames.insert(frame);
}

}  // namespace

// Accepts two forms for the source "wood.png". "wood.tx" passes because the stems are equal.
// "wood_sRGB.png.tx" passes because it starts with "wood" and ends with ".png.tx"; the text
// between is not examined, and "wood.png.tx", with nothing between, passes too. A source name that
// is not an image file is refused first.
bool MatchesTxSourceName(const std::string& sourceName, const std::string& txName) {
  if (sourceName.empty() || txName.empty() || !IsImageFile(sourceName)) return false;
  const std::string sourceStem = WithoutSuffix(sourceName);
  if (FileOf(sourceStem) == FileOf(WithoutSuffix(txName))) return true;
  // A name the core gave for another colour space: "<stem>_<space>.<suffix>.tx".
  const std::string ending = "." + GetFileExtension(sourceName) + kTxSuffix;
  return StartsWith(txName.c_str(), sourceStem.c_str(), true) && EndsWith(txName.c_str(), ending.c_str(), true);
}

// The name depends on the texture's colour space and on the linear space of the colour manager.
// Without a manager both go to the core as empty strings. An empty source or an empty answer gives
// an empty Filename, which callers test for.
Filename GetCoreTxFilename(const OstrelTextureAsset& texture, const Filename& source, OstrelColorManager* colorManager) {
  const std::string path = PathOf(source);
  if (path.empty()) return Filename();
  std::string space, renderSpace;
  if (colorManager) {
    space = colorManager->ResolveTextureColorSpace(texture.colorSpace, path);
    renderSpace = colorManager->GetLinearSpace();
  }
  const OtString name = OxTextureGetTxFileName(OtString(path), space.empty() ? OtString() : OtString(space),
                                               renderSpace.empty() ? OtString() : OtString(renderSpace), nullptr);
  return name.empty() ? Filename() : FileOf(name.str());
}

// ---- Copies and comparison ----

void OstrelTextureAsset::CopyTextureFields(OstrelTextureAsset& target) const {
  target.status = status;
  target.sourceFiles = sourceFiles;
  target.txFiles = txFiles;
  target.colorSpace = colorSpace;
  target.colorSpaceKind = colorSpaceKind;
  target.colorSpaceParam = colorSpaceParam;
  target.colorSpaceSwitchParam = colorSpaceSwitchParam;
}

void OstrelTextureAsset::CopyTo(OstrelAsset& target) const {
  OstrelAsset::CopyTo(target);
  CopyTextureFields(static_cast<OstrelTextureAsset&>(target));
}

OstrelAsset* OstrelTextureAsset::Clone() const {
  auto* copy = new OstrelTextureAsset();
  CopyTo(*copy);
  return copy;
}

// Compares node and parameter as the base class does, then the file names without their last
// suffix. So "wood.png" and "wood.tx" are equal, while "wood_sRGB.png.tx" is reduced to
// "wood_sRGB.png" and differs from "wood".
bool OstrelTextureAsset::IsEqual(const OstrelAsset& other) const {
  if (node ? !(other.node && node->IsEqual(*other.node) && param == other.param) : static_cast<bool>(other.node))
    return false;
  Filename mine = file, theirs = other.file;
  mine.ClearSuffix();
  theirs.ClearSuffix();
  return mine == theirs;
}

// ---- Set-up and resolution ----

void OstrelTextureAsset::Setup(const Filename& name, const OstrelShaderNode* shaderNode, const OstrelShaderParam& fileParam,
                               const OstrelShaderParam& colorSpaceParameter, AssetScanState* state) {
  // The order matters: the colour space is read from the node and its link, and Resolve needs the
  // colour space to ask the core for the .tx name.
  SetNode(shaderNode);
  // An explicit parameter wins. The host bitmap shader is read for its own settings just when none
  // is given.
  if (colorSpaceParameter.IsValid())
    SetColorSpaceParam(colorSpaceParameter);
  else if (node && node->GetTypeId() == Xbitmap)
    ReadBitmapShaderColorSpace();
  param = fileParam;
  resolveMode = 1;
  Resolve(name, state);
}

// Looks at the first pair alone, which stands for the whole sequence or tile set. It tells the
// switches whether changing the suffix is enough.
bool OstrelTextureAsset::HasPlainTxName() const {
  return !sourceFiles.empty() && !txFiles.empty() && FileOf(txFiles.front()) == FileOf(PlainTxName(sourceFiles.front()));
}

// Works on a copy of the name: file keeps the scene's spelling, while path may get a frame
// pattern. The lists are cleared before the early return, so an empty name leaves no results of an
// earlier call.
void OstrelTextureAsset::Resolve(const Filename& given, AssetScanState* state) {
  sourceFiles.clear();
  txFiles.clear();
  file = given;
  resolvedFile = Filename();
  std::string path = PathOf(file);
  if (path.empty()) {
    missing = true;
    status = TxStatus::Missing;
    return;
  }
  BaseDocument* document = GetResolveDocument();
  // A scan can set one colour manager for its textures; otherwise the document decides.
  OstrelColorManager* colorManager = state ? state->colorManager : nullptr;
  if (!colorManager) colorManager = GetDocumentColorManager(document);

  // The node's own frame range narrows the sequence to its frames.
  std::set<Int32> frames = state ? state->frames : std::set<Int32>();
  const Int32 type = node ? node->GetTypeId() : 0;
  if (type == EntryIds::kImage && node->GetBool(kTimingEnable)) {
    // A name with a plain frame number must become a pattern, or just that one file would be
    // found. The enable switch decides here, so this also happens for a range of 0 to 0, which
    // adds no frames.
    if (!HasFramePattern(path)) path = ReplaceFrameNumberWithHashes(path);
    AddFrames(node->GetInt32(kTimingFrom), node->GetInt32(kTimingTo), frames);
  } else if (type == Xbitmap) {
    const Int32 from = node->GetInt32(OstrelShaderParam(BITMAPSHADER_TIMING_FROM));
    const Int32 to = node->GetInt32(OstrelShaderParam(BITMAPSHADER_TIMING_TO));
    // No enable switch is read here, so the range itself decides: 0 to 0 or a reversed range
    // leaves the name a single file.
    if (from <= to && !(from == 0 && to == 0)) {
      if (!HasFramePattern(path)) path = ReplaceFrameNumberWithHashes(path);
      AddFrames(from, to, frames);
    }
  }

  PathResolveOptions options = PathResolveOptions::Texture();
  options.mode = PathKind::Image;
  const std::string resolved = ActivePathResolver::Get(document)->Resolve(path, options);

  std::vector<std::string> candidates;
  // Tested on the resolved path, so a pattern that appears during resolving counts too. A plain
  // name is added without checking that it exists; the status below finds that out.
  if (resolved.find('#') != std::string::npos)
    FindFileSequence(resolved, frames, candidates);
  else if (HasUdimToken(resolved) || HasTileToken(resolved))
    ExpandFileSet(resolved, candidates);
  else
    candidates.push_back(resolved);

  // Both branches add one entry to each list, so the same index in sourceFiles and txFiles belongs
  // to the same image.
  for (const std::string& candidate : candidates) {
    if (HasTxSuffix(candidate)) {
      // A .tx file named in the scene stands for its source beside it.
      txFiles.push_back(candidate);
      // The entry may be an empty string when no source is found; it is stored anyway to keep the
      // lists aligned.
      sourceFiles.push_back(FindTxSource(candidate, state));
    } else {
      sourceFiles.push_back(candidate);
      const std::string coreName = PathOf(GetCoreTxFilename(*this, FileOf(candidate), colorManager));
      // The core's name is used if that file exists, otherwise the plain name, whether or not it
      // is on disk. An entry in txFiles is therefore no proof of a file.
      txFiles.push_back(!coreName.empty() && IsFile(coreName) ? coreName : PlainTxName(candidate));
    }
  }
  if (!candidates.empty()) resolvedFile = FileOf(candidates.front());

  // Sources count when all of them exist, .tx files when at least one does. Two tiles with one
  // source and one .tx file give TxOnly and are not missing; without the .tx file they give
  // Missing. An empty candidate list also ends as Missing. File times are not compared, so
  // OutOfDate is not set here.
  bool allSources = !sourceFiles.empty();
  for (const std::string& source : sourceFiles) allSources = allSources && IsFile(source);
  bool someTx = false;
  for (const std::string& tx : txFiles) someTx = someTx || IsFile(tx);
  missing = !allSources && !someTx;
  status = allSources ? (someTx ? TxStatus::Tiled : TxStatus::Untiled) : (someTx ? TxStatus::TxOnly : TxStatus::Missing);
}

String OstrelTextureAsset::GetStatusText() const {
  switch (status) {
    case TxStatus::Missing: return String("~~");
    case TxStatus::TxOnly: return String(" tx ");
    case TxStatus::Tiled: return String("(tx)");
    case TxStatus::OutOfDate: return String("(!tx)");
    // Untiled lands here and shows no mark.
    default: return String();
  }
}

// ---- Colour space ----

bool OstrelTextureAsset::HasColorConversion() const { return !colorSpace.empty() && colorSpace != kColorSpaceRaw; }

void OstrelTextureAsset::ReadBitmapShaderColorSpace() {
  BaseList2D* element = GetLinkedElement();
  if (!element) return;
  // The kind read here decides which parameter is stored, and later which setter has an effect:
  // the profile, OCIO and name setters each ignore the other kinds.
  colorSpaceKind = GetShaderColorSpaceMode(element);
  colorSpace = StringToStdString(GetC4DShaderColorSpace(element));
  if (colorSpaceKind == kShaderColorSpaceProfile) {
    colorSpaceParam = OstrelShaderParam(BITMAPSHADER_COLORPROFILE);
  } else if (colorSpaceKind == kShaderColorSpaceOcio) {
    colorSpaceParam = OstrelShaderParam(BITMAPSHADER_OCIO_COLORSPACE);
  } else {
    colorSpaceParam = OstrelShaderParam(C4D_SHADER_NODE_COLOR_SPACE);
    // Only this kind has a switch beside the name; SetColorSpaceNow turns it on when it writes.
    colorSpaceSwitchParam = OstrelShaderParam(C4D_SHADER_NODE_COLOR_SPACE_ON);
  }
}

void OstrelTextureAsset::SetColorSpaceParam(const OstrelShaderParam& colorSpaceParameter) {
  // A parameter passed in is treated as a colour space given by name, which is the kind
  // SetColorSpaceNow accepts.
  colorSpaceKind = kShaderColorSpaceOverride;
  colorSpaceParam = colorSpaceParameter;
  if (node) colorSpace = StringToStdString(node->GetString(colorSpaceParam));
}

void OstrelTextureAsset::SetColorSpaceNow(const String& name) {
  // Profile and OCIO kinds hold a number, set through their own methods below, so a name is not
  // written to them.
  if (!node || !colorSpaceParam.IsValid() || colorSpaceKind != kShaderColorSpaceOverride) return;
  BaseList2D* element = GetLinkedElement();
  // A node without a linked host element, such as a graph node, takes the value through its own
  // interface.
  if (!element) {
    node->SetString(colorSpaceParam, name);
    return;
  }
  if (element->IsInstanceOf(Xbase)) {
    // A host shader's own override lives on the graph-view node that holds it, if any.
    BaseList2D* target = element;
    BaseList2D* main = element->GetMain();
    if (main && main->GetType() == ID_GV_NODE) target = main;
    // A graph-view node keeps its operator's parameters in a separate container, so the data
    // instance used for other elements would be the wrong place.
    BaseContainer* data = target->GetType() == ID_GV_NODE ? static_cast<GvNode*>(target)->GetOpContainerInstance()
                                                          : target->GetDataInstance();
    if (data) {
      if (colorSpaceSwitchParam.IsValid()) data->SetBool(colorSpaceSwitchParam.id, true);
      data->SetString(colorSpaceParam.id, name);
    }
  } else {
    node->SetString(colorSpaceParam, name);
  }
  // The container writes above go past the parameter interface, so the change is marked by hand.
  element->SetDirty(DIRTYFLAGS_DATA);
}

void OstrelTextureAsset::SetColorSpace(const String& name) { SetColorSpaceNow(name); }

void OstrelTextureAsset::SetColorProfileChoice(Int32 value) {
  if (node && colorSpaceParam.IsValid() && colorSpaceKind == kShaderColorSpaceProfile) node->SetInt32(colorSpaceParam, value);
}

void OstrelTextureAsset::SetOcioColorSpaceChoice(Int32 value) {
  if (node && colorSpaceParam.IsValid() && colorSpaceKind == kShaderColorSpaceOcio) node->SetInt32(colorSpaceParam, value);
}

// Puts the colour space back to automatic after a file switch, in the form the kind needs. A named
// space that was read as raw stays raw.
void OstrelTextureAsset::ResetColorSpace() {
  if (!node || !colorSpaceParam.IsValid()) return;
  if (colorSpaceKind == kShaderColorSpaceProfile)
    node->SetParameter(colorSpaceParam, GeData(Int32(0)));
  else if (colorSpaceKind == kShaderColorSpaceOcio)
    node->SetParameter(colorSpaceParam, GeData(Int32(OCIO_COLORSPACE_AUTOMATIC)));
  else if (colorSpaceKind == kShaderColorSpaceOverride && colorSpace != kColorSpaceRaw)
    node->SetParameter(colorSpaceParam, GeData(String(kColorSpaceAuto)));
}

// ---- Switching between the source and its .tx file ----

void OstrelTextureAsset::SwitchToTx(OstrelColorManager* colorManager) {
  if (PathOf(file).empty() || file.CheckSuffix(String(kTxExtension))) return;
  if (!node || !node->IsValid() || !param.IsValid()) return;
  // Opened after the checks, so a call that does nothing opens none. It covers both the file name
  // and the colour-space reset.
  const OstrelGraphTransaction transaction(node.get());
  Filename name = file;
  // Changing the suffix of file keeps relative folders and tokens as the scene has them. Otherwise
  // the core is asked for the name, and an empty answer ends the switch without writing.
  if (HasPlainTxName())
    name.SetSuffix(String(kTxExtension));
  else
    name = GetCoreTxFilename(*this, file, colorManager);
  if (PathOf(name).empty()) return;
  node->SetFilename(param, name);
  ResetColorSpace();
}

void OstrelTextureAsset::SwitchToSource() {
  if (PathOf(file).empty() || !file.CheckSuffix(String(kTxExtension))) return;
  if (!node || !node->IsValid() || !param.IsValid()) return;
  // The first source is empty when Resolve found none beside the .tx file; then there is no name
  // to go back to.
  if (sourceFiles.empty() || txFiles.empty() || sourceFiles.front().empty()) return;
  const OstrelGraphTransaction transaction(node.get());
  Filename name = file;
  if (HasPlainTxName()) {
    // The suffix comes from the source that was found: "wood.tx" with the source "wood.png"
    // becomes "wood.png".
    name.SetSuffix(FileOf(sourceFiles.front()).GetSuffix());
  } else {
    // The core put a text between the source's stem and its suffix ("wood_sRGB.png.tx"):
    // drop ".tx" and that text, in the file-name part only, so folders stay as they are.
    const std::string path = PathOf(file);
    // The suffix check at the top ensures that the last three characters are ".tx".
    const std::string withoutTx = path.substr(0, path.size() - 3);
    // Two suffixes are removed, ".tx" and the image's own. With "wood_sRGB.png.tx" and "wood.png"
    // in the same folder the stems end in "wood_sRGB" and "wood", which leaves "_sRGB" as the
    // inserted text.
    const std::string txStem = WithoutSuffix(WithoutSuffix(txFiles.front()));
    const std::string sourceStem = WithoutSuffix(sourceFiles.front());
    const std::string inserted = txStem.size() > sourceStem.size() ? txStem.substr(sourceStem.size()) : std::string();
    // Without a slash the name starts at 0 and the folder part is empty.
    const std::size_t nameStart = withoutTx.find_last_of('/') == std::string::npos ? 0 : withoutTx.find_last_of('/') + 1;
    std::string fileName = withoutTx.substr(nameStart);
    // One occurrence, the one before the suffix where the core puts it: a source whose own
    // name holds the text ("wood_sRGB.png" as "wood_sRGB_sRGB.png.tx") would lose it too.
    if (!inserted.empty()) {
      // For "tex/wood_sRGB.png.tx" fileName is "wood_sRGB.png" and its stem has 9 characters. The
      // 5 of "_sRGB" are erased at 4, giving "wood.png". If the stem does not end with the text,
      // its first occurrence is removed; if it does not occur, just ".tx" is dropped.
      const std::string stem = WithoutSuffix(fileName);
      if (stem.size() >= inserted.size() && stem.compare(stem.size() - inserted.size(), inserted.size(), inserted) == 0)
        fileName.erase(stem.size() - inserted.size(), inserted.size());
      else if (const std::size_t at = fileName.find(inserted); at != std::string::npos)
        fileName.erase(at, inserted.size());
    }
    // The folder part is put back as the scene wrote it, here "tex/wood.png".
    name = FileOf(withoutTx.substr(0, nameStart) + fileName);
  }
  node->SetFilename(param, name);
  ResetColorSpace();
}
