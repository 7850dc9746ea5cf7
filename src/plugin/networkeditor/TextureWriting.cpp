#include "plugin/networkeditor/TextureWriting.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>

#include "c4d_graphview.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/dialog/OstrelInfoDialog.h"
#include "plugin/networkeditor/OstrelWriteTextureDialog.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/node/NodeEditorServices.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/parameters/ColorManagerSettings.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/files/FileSets.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

constexpr Int32 kTextureOrEnvironment = SHADER_CLASS_TEXTURE | SHADER_CLASS_ENVIRONMENT;
// Settings of the renderer's video post copied into the texture render.
constexpr Int32 kCopiedBool = 2111;
constexpr Int32 kOutputColorSpace = 1109;
constexpr Int32 kTextureRender = 1150;
// Render settings without a name in the host headers: the image's bit depth, and 6003.
constexpr Int32 kRenderFormatDepth = 5077;
constexpr Int32 kRenderSetting6003 = 6003;

struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using OwnedDocument = std::unique_ptr<BaseDocument, DocumentDeleter>;
struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};
using OwnedBitmap = std::unique_ptr<BaseBitmap, BitmapDeleter>;

// The progress window; closed before every message and when the operation ends.
class Progress {
public:
  Progress(Int32 x, Int32 y) : _dialog(String("Rendering the texture..."), String("Info"), false) {
    _dialog.Open(DLG_TYPE::ASYNC, kProgressDialogId, x, y, 300, 20);
  }
  ~Progress() { Close(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void SetText(const std::string& text) {
    _dialog.SetText(String(text.c_str()));
    if (_dialog.IsOpen()) _dialog.Refresh();
  }
  void Close() {
    if (_dialog.IsOpen()) _dialog.Close();
  }

private:
  OstrelInfoDialog _dialog;
};

// The image nodes that feed the material's surface root, the connected one included, depth
// first from the root: the order decides which textures a tile or frame set starts again from.
std::vector<std::unique_ptr<OstrelShaderNode>> UpstreamImageNodes(BaseMaterial* material) {
  std::vector<OstrelShaderNode*> found;
  OstrelShaderNetwork::GetAllShadersByType(material, kOstrelShaderNodeId, EntryIds::kImage, OSTREL_ROOT_PORT_SHADER,
                                           found);
  std::vector<std::unique_ptr<OstrelShaderNode>> images;
  for (OstrelShaderNode* node : found) images.emplace_back(node);
  return images;
}

std::string FileTemplate(const OstrelShaderNode& node) {
  return node.GetFilename(ShaderParamTable::image::FILENAME).GetString().GetUtf8();
}

std::string ResolveTemplate(BaseMaterial* material, const std::string& pattern, bool substituteFrame) {
  PathResolveOptions options = PathResolveOptions::Texture();
  options.mode = PathKind::Image;
  options.substituteFrame = substituteFrame;
  options.substituteTiles = false;
  const std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(material->GetDocument());
  return resolver ? resolver->Resolve(pattern, options) : pattern;
}

// Intersects the running set with one texture's set. An empty running set, the first
// texture's or one that an intersection emptied, is replaced by the texture's set, so the
// set holds what every texture since it was last empty has.
template <class T>
void Intersect(std::set<T>& running, const std::set<T>& found) {
  if (running.empty()) {
    running = found;
    return;
  }
  std::set<T> both;
  std::set_intersection(running.begin(), running.end(), found.begin(), found.end(), std::inserter(both, both.end()));
  running = std::move(both);
}

// Copies the renderer settings of the active document that the texture render shares. The
// texture is written in its colour manager's own space (the rendering space for 32-bit
// images, the narrow one otherwise), applied as the output's view, never a display's tone curve.
void CopyRendererSettings(BaseContainer& target, Int32 depth) {
  BaseDocument* active = GetActiveDocument();
  BaseVideoPost* videoPost = FindVideoPost(kRendererVideoPostId, active);
  const BaseContainer* source = videoPost ? videoPost->GetDataInstance() : nullptr;
  if (source) {
    target.SetString(ParamIds::kOptionsTextureSearchpath, source->GetString(ParamIds::kOptionsTextureSearchpath));
    target.SetBool(kCopiedBool, source->GetBool(kCopiedBool));
    target.SetInt32(kColorManagerKindId, source->GetInt32(kColorManagerKindId));
    target.SetString(kOutputColorSpace, source->GetString(kOutputColorSpace));
    CopyShownColorManagerSettings(*source, target);
  }
  OstrelColorManager* manager = GetDocumentColorManager(active);
  const std::string& space = depth == WRITE_TEXTURE_DEPTH_32 ? manager->GetRenderingSpace() : manager->GetNarrowSpace();
  target.SetString(kOutputColorSpace, String(space.c_str()));
  target.SetBool(kTextureRender, true);
  target.SetInt32(RS_TEXTURE_MODE, GetTxMode(source));
}

// The node of the copy at the place the node has in the original network.
GvNode* CounterpartIn(GvNodeMaster* copy, GvNodeMaster* original, GvNode* node) {
  std::vector<GvNode*> from, to;
  OstrelShaderNetwork::CollectGvNodes(original, from);
  OstrelShaderNetwork::CollectGvNodes(copy, to);
  const auto at = std::find(from.begin(), from.end(), node);
  const size_t index = static_cast<size_t>(at - from.begin());
  return at != from.end() && index < to.size() ? to[index] : nullptr;
}

// The copy's counterpart of the first node selected in the original: in a shader-network
// material the node at the same place, in a node material the node at the same path. The
// copy's node graph carries no selection of its own, so asking the copy would refuse every
// node material with "No shader is selected". Null when nothing is selected.
std::unique_ptr<OstrelShaderNode> ChosenShaderOfCopy(BaseMaterial* original, BaseMaterial* copy) {
  if (GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(original)) {
    GvNode* chosen = CounterpartIn(OstrelShaderNetwork::GetNodeMaster(copy), master,
                                   OstrelShaderNetwork::GetFirstSelectedGvNode(master));
    return chosen ? std::make_unique<OstrelGvShaderNode>(chosen) : nullptr;
  }
  std::vector<maxon::GraphNode> selected;
  if (maxon::Error error = OstrelShaderNetwork::GetSelectedGraphNodes(original, selected)) {
    LogErrorResult(error, "Failed to read the selected nodes of material: %s", original->GetName().GetUtf8().c_str());
    return nullptr;
  }
  if (selected.empty()) return nullptr;
  const maxon::GraphNode chosen = GetMaterialGraphNode(selected.front(), copy);
  return chosen.IsValid() ? std::make_unique<OstrelGraphShaderNode>(chosen) : nullptr;
}

// Feeds the copy's surface root from the chosen shader alone and frees its displacement
// root; a node material's edits are committed here, before anything reads them.
void RouteToSurface(const OstrelMaterialGraph& network, OstrelShaderNode& chosen) {
  if (chosen.GetKind() == OSTREL_NODE_KIND_GV) {
    GvNode* node = static_cast<OstrelGvShaderNode&>(chosen).GetGvNode();
    OstrelShaderNetwork::RemoveGvRootConnection(network.nodeMaster, OSTREL_ROOT_PORT_SHADER);
    OstrelShaderNetwork::ConnectToGvRoot(node, 0, OSTREL_ROOT_PORT_SHADER);
    OstrelShaderNetwork::RemoveGvRootConnection(network.nodeMaster, OSTREL_ROOT_PORT_DISPLACEMENT);
    return;
  }
  const maxon::GraphNode& node = static_cast<OstrelGraphShaderNode&>(chosen).GetGraphNode();
  const maxon::GraphNode output = GetNodeOutputPort(node);
  OstrelGraphTransaction edit(network);
  OstrelShaderNetwork::RemoveGraphRootConnection(network.graph, OSTREL_ROOT_PORT_SHADER);
  if (output.IsValid()) OstrelShaderNetwork::ConnectGraphRoot(node, output.GetId().GetCString(), OSTREL_ROOT_PORT_SHADER);
  OstrelShaderNetwork::RemoveGraphRootConnection(network.graph, OSTREL_ROOT_PORT_DISPLACEMENT);
}

}  // namespace

std::set<std::string> CollectTileValues(BaseMaterial* material, std::vector<TileTexture>& textures, Bool udim) {
  std::set<std::string> running;
  const char* const tokens[] = {udim ? "<udim>" : "<tile>", udim ? "<UDIM>" : "<TILE>"};
  const size_t width = udim ? 4 : 6;
  for (std::unique_ptr<OstrelShaderNode>& node : UpstreamImageNodes(material)) {
    const std::string pattern = FileTemplate(*node);
    if (pattern.empty()) continue;
    const std::string resolved = ResolveTemplate(material, pattern, true);
    size_t position = resolved.find(tokens[0]);
    if (position == std::string::npos) position = resolved.find(tokens[1]);
    if (position == std::string::npos) continue;
    std::vector<std::string> files;
    if (udim) FindUdimSet(resolved, files);
    else FindTileSet(resolved, files);
    std::set<std::string> values;
    for (const std::string& file : files)
      if (file.size() >= position + width) values.insert(file.substr(position, width));
    if (values.empty()) continue;
    textures.push_back({std::move(node), pattern});
    Intersect(running, values);
  }
  return running;
}

std::vector<Int32> CollectSequenceFrames(BaseMaterial* material) {
  std::set<Int32> running;
  for (const std::unique_ptr<OstrelShaderNode>& node : UpstreamImageNodes(material)) {
    const std::string pattern = FileTemplate(*node);
    if (pattern.empty() || pattern.find('#') == std::string::npos) continue;
    const std::string resolved = ResolveTemplate(material, pattern, false);
    const size_t position = resolved.find('#');
    if (position == std::string::npos) continue;
    std::vector<std::string> files;
    FindFileSequence(resolved, {}, files);
    std::set<Int32> frames;
    for (const std::string& file : files) {
      size_t end = position;
      while (end < file.size() && file[end] >= '0' && file[end] <= '9') ++end;
      if (end == position) continue;
      // A frame number past 32 bits names no frame: it is left out, not wrapped into another.
      Int32 frame = 0;
      const auto [last, error] = std::from_chars(file.data() + position, file.data() + end, frame);
      if (error != std::errc() || last != file.data() + end) {
        LogError("Frame number of %s is out of range; the file is left out of the texture's frames", file.c_str());
        continue;
      }
      frames.insert(frame);
    }
    Intersect(running, frames);
  }
  return std::vector<Int32>(running.begin(), running.end());
}

namespace {

// The options of the confirmed dialog; none when it was cancelled or names no file or size,
// and none, with a warning, for a size past the limits.
std::optional<WriteTextureOptions> AskTextureOptions(Int32 x, Int32 y) {
  OstrelWriteTextureDialog& dialog = GetWriteTextureDialog();
  dialog.Open(DLG_TYPE::MODAL_RESIZEABLE, WRITE_TEXTURE_DIALOG_ID, x, y, 400, 200);
  if (!dialog.IsConfirmed()) return std::nullopt;
  const WriteTextureOptions options = dialog.GetOptions();
  const std::string path = options.file.GetString().GetUtf8();
  if (path.empty() || options.width <= 0 || options.height <= 0) return std::nullopt;
  if (options.width > kMaxTextureSide || options.height > kMaxTextureSide ||
      Int64(options.width) * options.height > kMaxTexturePixels) {
    ShowWarningBox("The texture size %d x %d is too large: at most %d pixels a side and %lld pixels in all.",
                   static_cast<int>(options.width), static_cast<int>(options.height), static_cast<int>(kMaxTextureSide),
                   static_cast<long long>(kMaxTexturePixels));
    return std::nullopt;
  }
  return options;
}

// The texture render's own document: a background object whose texture tag carries a copy of
// the material, routed so that the chosen shader feeds its surface.
struct TextureScene {
  OwnedDocument doc;
  BaseMaterial* copy = nullptr;  // owned by doc
  OstrelMaterialGraph network;
};

// None, with the warning shown, when the copy cannot be set up or no texture shader is chosen.
std::optional<TextureScene> BuildTextureScene(BaseMaterial* material, Progress& progress) {
  OwnedDocument doc(BaseDocument::Alloc());
  BaseObject* background = doc ? BaseObject::Alloc(Obackground) : nullptr;
  auto* copy = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, nullptr));
  const OstrelMaterialGraph network = copy ? OstrelShaderNetwork::ReadMaterialGraph(copy) : OstrelMaterialGraph();
  if (!doc || !background || (!network.nodeMaster && !network.graph.IsValid())) {
    BaseObject::Free(background);
    BaseMaterial::Free(copy);
    progress.Close();
    ShowWarningBox("Failed to setup the shader network for rendering");
    return std::nullopt;
  }
  background->SetName(String("Background"));
  doc->InsertObject(background, nullptr, nullptr);
  doc->InsertMaterial(copy);  // the document owns the copy from here on

  const std::unique_ptr<OstrelShaderNode> chosen = ChosenShaderOfCopy(material, copy);
  if (!chosen) {
    progress.Close();
    ShowWarningBox("No shader is selected");
    return std::nullopt;
  }
  RouteToSurface(network, *chosen);
  if (!OstrelShaderNetwork::HasRootShaderFlag(copy, kTextureOrEnvironment)) {
    progress.Close();
    ShowWarningBox("Invalid shader! Please select a texture type shader or subnetwork!");
    return std::nullopt;
  }
  TextureTag* tag = TextureTag::Alloc();
  if (tag) {
    tag->SetMaterial(copy);
    background->InsertTag(tag);
  }
  TextureScene scene;
  scene.doc = std::move(doc);
  scene.copy = copy;
  scene.network = network;
  return scene;
}

// The document's render settings for the texture: the renderer, the options' size, format
// and depth, one frame, saved; null when the renderer cannot be added.
BaseContainer* SetUpTextureRenderSettings(BaseDocument* doc, const WriteTextureOptions& options) {
  RenderData* renderData = doc->GetActiveRenderData();
  BaseVideoPost* renderer = BaseVideoPost::Alloc(kRendererVideoPostId);
  if (!renderData || !renderer) {
    if (renderer) BaseVideoPost::Free(renderer);
    return nullptr;
  }
  renderData->InsertVideoPostLast(renderer);
  BaseContainer* settings = renderData->GetDataInstance();
  settings->SetInt32(RDATA_RENDERENGINE, kRendererVideoPostId);
  settings->SetFloat(RDATA_XRES, options.width);
  settings->SetFloat(RDATA_YRES, options.height);
  settings->SetInt32(kRenderSetting6003, 0);
  settings->SetInt32(RDATA_FRAMESEQUENCE, RDATA_FRAMESEQUENCE_CURRENTFRAME);
  settings->SetBool(RDATA_SAVEIMAGE, true);
  settings->SetFilename(RDATA_PATH, options.file);
  settings->SetInt32(RDATA_FORMAT, options.format);
  settings->SetInt32(kRenderFormatDepth, options.depth);
  CopyRendererSettings(*renderer->GetDataInstance(), options.depth);
  return settings;
}

// Renders the document into the named file; true when the render succeeded.
using RenderTo = std::function<bool(const std::string& output)>;

// Each file written is named on the console, as a render names its picture.
void LogWritten(const std::string& output) { LogInfo("Texture written to %s", output.c_str()); }

// One file per UDIM or TILE value upstream of the shader, its images switched to that tile;
// false, with the warning shown, when there is none or a render fails: a run that wrote no
// file is no success.
bool WriteTileTextures(const TextureScene& scene, const std::string& path, Bool udim, Progress& progress,
                       const RenderTo& render) {
  std::vector<TileTexture> textures;
  const std::set<std::string> tiles = CollectTileValues(scene.copy, textures, udim);
  if (tiles.empty()) {
    progress.Close();
    ShowWarningBox("No %s tiles found upstream of the selected shader: no texture was written.", udim ? "UDIM" : "TILE");
    return false;
  }
  Int32 k = 0;
  for (const std::string& value : tiles) {
    char text[256];
    std::snprintf(text, sizeof text, "Rendering %s texture %s (%d/%d)...", udim ? "UDIM" : "TILE", value.c_str(),
                  static_cast<int>(++k), static_cast<int>(tiles.size()));
    progress.SetText(text);
    auto replace = [&](const std::string& text) {
      return udim ? ReplaceUdimToken(text, value.c_str()) : ReplaceTileToken(text, value.c_str());
    };
    {
      OstrelGraphTransaction edit(scene.network);
      for (const TileTexture& texture : textures)
        texture.node->SetFilename(ShaderParamTable::image::FILENAME, Filename(String(replace(texture.pattern).c_str())));
    }
    const std::string output = replace(path);
    if (!render(output)) {
      progress.Close();
      ShowWarningBox("Failed to render the texture:\n%s", output.c_str());
      return false;
    }
    LogWritten(output);
  }
  return true;
}

// One file per frame of the image sequences upstream of the shader, rendered at that frame;
// false, with the warning shown, when there is none or a render fails: a run that wrote no
// file is no success.
bool WriteFrameTextures(BaseMaterial* material, const TextureScene& scene, const std::string& path,
                        Progress& progress, const RenderTo& render) {
  BaseDocument* doc = scene.doc.get();
  const std::vector<Int32> frames = CollectSequenceFrames(scene.copy);
  if (frames.empty()) {
    progress.Close();
    ShowWarningBox("No image sequence frames found upstream of the selected shader: no texture was written.");
    return false;
  }
  // A material outside any document takes the frame rate of the active one.
  BaseDocument* owner = material->GetDocument() ? material->GetDocument() : GetActiveDocument();
  const Int32 fps = owner ? owner->GetFps() : doc->GetFps();
  doc->SetFps(fps);
  Int32 k = 0;
  for (Int32 frame : frames) {
    char text[256];
    std::snprintf(text, sizeof text, "Rendering texture in frame %d (%d/%d)...", static_cast<int>(frame),
                  static_cast<int>(++k), static_cast<int>(frames.size()));
    progress.SetText(text);
    doc->SetTime(BaseTime(frame, fps));
    doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_EXTERNALRENDERER);
    const std::string output = ReplaceHashesWithFrame(path, frame);
    if (!render(output)) {
      progress.Close();
      ShowWarningBox("Failed to render the texture:\n%s", output.c_str());
      return false;
    }
    if (frame > 0) {
      // The render leaves a frame above 0 under the name with its number appended.
      const std::filesystem::path named(output);
      char number[16];
      std::snprintf(number, sizeof number, "_%04d", static_cast<int>(frame));
      const std::filesystem::path rendered =
          named.parent_path() / (named.stem().string() + number + named.extension().string());
      std::error_code error;
      if (std::filesystem::exists(rendered, error)) std::filesystem::rename(rendered, named, error);
      if (error) {
        // The frame's image stays where the render left it, and the user is told where.
        progress.Close();
        ShowWarningBox("The texture of frame %d was written as %s, but could not be renamed to %s: %s",
                       static_cast<int>(frame), rendered.string().c_str(), output.c_str(), error.message().c_str());
        return false;
      }
    }
    LogWritten(output);
  }
  return true;
}

}  // namespace

void WriteTexture(BaseMaterial* material, Int32 x, Int32 y) {
  if (!material) return;
  const std::optional<WriteTextureOptions> asked = AskTextureOptions(x, y);
  if (!asked) return;
  const WriteTextureOptions& options = *asked;
  const std::string path = options.file.GetString().GetUtf8();

  Progress progress(x, y);
  const std::optional<TextureScene> scene = BuildTextureScene(material, progress);
  if (!scene) return;
  BaseContainer* settings = SetUpTextureRenderSettings(scene->doc.get(), options);
  if (!settings) {
    progress.Close();
    ShowWarningBox("Failed to setup the shader network for rendering");
    return;
  }

  OwnedBitmap bitmap(BaseBitmap::Alloc());
  if (!bitmap || bitmap->Init(options.width, options.height, 24) != IMAGERESULT_OK) {
    progress.Close();
    ShowWarningBox("Failed to allocate a %d x %d image for the texture", static_cast<int>(options.width),
                   static_cast<int>(options.height));
    return;
  }
  const RenderTo render = [&](const std::string& output) {
    settings->SetFilename(RDATA_PATH, Filename(String(output.c_str())));
    return RenderDocument(scene->doc.get(), *settings, nullptr, nullptr, bitmap.get(), RENDERFLAGS_EXTERNAL,
                          nullptr) == RENDERRESULT_OK;
  };

  const Bool udim = HasUdimToken(path);
  const Bool tile = HasTileToken(path);
  if (udim || tile) {
    if (!WriteTileTextures(*scene, path, udim, progress, render)) return;
  } else if (HasFramePattern(path)) {
    if (!WriteFrameTextures(material, *scene, path, progress, render)) return;
  } else if (!render(path)) {
    progress.Close();
    ShowWarningBox("Failed to render the texture");
    return;
  } else {
    LogWritten(path);
  }
  progress.Close();
  MessageDialog(String("Texture is written successfully"));
}
