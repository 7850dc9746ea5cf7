/*
 * Runs a MaterialX export as if it were a render. The caller sets look or material options, then
 * Start prepares the context and calls render(); the overrides supply the translators, the output
 * path and, in doRender, the writing, with _mode choosing the branch. Materials mode finds its
 * nodes through the translators that CreateTranslators made, so without them it has no graphs to
 * write. The options last for one run, because Start resets them at its end.
 */
#include "plugin/export/MaterialxExporter.h"

#include <algorithm>
#include <cstdio>

#include "ox/materialx.h"
#include "ox/message.h"
#include "plugin/export/OstrelMaterialExportCommand.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Errors and warnings, with the time, backtrace and memory of each line.
constexpr uint32_t kExportLogMask = OX_LOG_WARNINGS | OX_LOG_ERRORS | OX_LOG_TIMESTAMP | OX_LOG_BACKTRACE | OX_LOG_MEMORY;
// Room for the finished status line; snprintf cuts a longer text instead of writing past the
// buffer.
constexpr std::size_t kStatusTextSize = 1024;

// The nodes handed to the writer for one material. A null root is no error here: it is passed on
// as null and the material is still written under its name.
struct MaterialRoots {
  const OtNode* surface = nullptr;
  const OtNode* volume = nullptr;
  const OtNode* displacement = nullptr;
};

OtNode* NodeOf(AbstractTranslator* translator) { return translator ? translator->GetNode() : nullptr; }

}  // namespace

MaterialxExporter::MaterialxExporter() { ResetOptions(); }

MaterialxExporter::~MaterialxExporter() = default;

// Shared by the constructor and Reset, so a new exporter and a used one begin from the same state.
// The output path is cleared too, which leaves GetOutputPath empty once a run has reached its end.
void MaterialxExporter::ResetOptions() {
  _mode = MaterialxExportMode::Look;
  _fileName.clear();
  _outputPath.clear();
  _lookName.clear();
  _relative = false;
  _properties.clear();
  _materials.clear();
}

void MaterialxExporter::Reset() {
  AbstractRenderer::Reset();
  ResetOptions();
}

// The objects to export are not part of these options: the caller adds them with
// AddSelectedObject.
void MaterialxExporter::SetLookOptions(const Filename& file, const String& lookName, bool relative,
                                       const String& properties) {
  _mode = MaterialxExportMode::Look;
  _fileName = StringToStdString(file.GetString());
  _lookName = StringToStdString(lookName);
  _relative = relative;
  _properties = StringToStdString(properties);
}

// Takes only the file name from the options; the materials come from the second argument.
// _materials keeps the given order, null entries included, for the writing, while the selection
// filled below drives CreateTranslators.
void MaterialxExporter::SetMaterialOptions(const MaterialExportOptions& options,
                                           const std::vector<BaseMaterial*>& materials) {
  _mode = MaterialxExportMode::Materials;
  _fileName = StringToStdString(options.filename.GetString());
  _materials = materials;
  for (BaseMaterial* material : _materials)
    if (material) AddSelectedObject(material, false);
}

Int32 MaterialxExporter::Start(BaseDocument* document) {
  RenderContext* context = GetContext();
  // Done first, so that a stop set during an earlier run is not carried into this one.
  context->SetStopped(false);
  if (!document) return OX_ERROR;
  // Taken before the passes below, so the reported time includes building the geometry caches.
  const Float64 startTime = GeGetMilliSeconds();
  context->Clear();
  context->SetDocument(document);
  context->UpdateVideoPost();
  context->SetRenderKind(RenderContext::kMaterialXExport);
  // The path resolver of the document: a relative output file and relative textures resolve
  // against the document's folder, as in a render of it.
  context->FinishSetup();
  // The export reads the user's own document, not a render clone that the host evaluated:
  // its geometry caches are built here, as for an interactive render.
  document->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_EXTERNALRENDERER);
  const Int32 result = render();
  const std::string elapsed = FormatDuration(true, false, GeGetMilliSeconds() - startTime);
  // An interruption also gets the failure text here; the caller can tell the two apart by the
  // returned code.
  if (result != 0) {
    SetStatusText("MaterialX export failed");
  } else {
    char text[kStatusTextSize];
    std::snprintf(text, sizeof(text), "MaterialX export finished successfully %s", elapsed.c_str());
    SetStatusText("%s", text);
  }
  // The exporter holds no options after this, so a second run needs them set again.
  Reset();
  return result;
}

// Look mode leaves the choice of elements to the base class. Materials mode starts from the
// selected elements alone, which SetMaterialOptions filled with the non-null materials.
void MaterialxExporter::CreateTranslators() {
  StatusSetText(String("Creating translators..."));
  if (_mode != MaterialxExportMode::Materials) {
    AbstractRenderer::CreateTranslators();
    return;
  }
  std::vector<BaseList2D*> elements(_selectedObjects.begin(), _selectedObjects.end());
  // Sorting by name makes the order of creation independent of the order of selection; elements
  // that compare equal keep theirs.
  std::stable_sort(elements.begin(), elements.end(), NameLess);
  RenderContext* context = GetContext();
  for (BaseList2D* element : elements) {
    // Objects have no place in a materials export, and an element that already has a translator
    // must not get a second one.
    if (element->IsInstanceOf(Obase) || context->FindTranslator(element)) continue;
    AddTranslator(CreateTranslator(element, context, true));  // the translation graph owns it
  }
}

// The base version is not called, so fields not set here keep the values they came in with.
void MaterialxExporter::FillSessionSettings(SessionSettings& settings) {
  settings.log.consoleCallback = true;
  settings.log.logMask = kExportLogMask;
  settings.log.logToFile = false;
  settings.log.statsEnabled = false;
  settings.log.profileEnabled = false;
  settings.record.consoleOn = true;
  settings.record.consoleMask = kExportLogMask;
  settings.record.fileOn = false;
}

void MaterialxExporter::BeginSession() {
  // Cleared before the checks, so that an early return leaves an empty path and not the one of an
  // earlier run.
  _outputPath.clear();
  if (_fileName.empty()) return;
  if (_mode == MaterialxExportMode::Look && _lookName.empty()) return;
  // Only an empty list stops the run here. A list of nothing but null entries passes, and
  // WriteMaterials then skips each of them.
  if (_mode == MaterialxExportMode::Materials && _materials.empty()) return;
  PathResolveOptions options = PathResolveOptions::OutputFile();
  options.extension = "mtlx";
  _outputPath = GetContext()->GetPathResolver().ResolveOutputPath(_fileName, options);
  // A materials export names its materials, as a look export names its look: the line once
  // read "Exporting  to ..." with nothing between.
  std::string exported = _lookName;
  if (_mode == MaterialxExportMode::Materials) {
    // Starts the list afresh, as a look name may still be set. "Gold", a null entry and "Glass"
    // give "Gold, Glass".
    exported.clear();
    // An empty entry is passed over, as the export passes over it: it once ended the run here.
    for (BaseMaterial* material : _materials)
      if (material) exported += (exported.empty() ? "" : ", ") + StringToStdString(material->GetName());
  }
  LogInfo("Exporting %s to %s", exported.c_str(), _outputPath.c_str());
  AbstractRenderer::BeginSession();
}

void MaterialxExporter::exportScene() {
  // The frame number follows from the document's time and rate: 2 seconds at 25 frames per second
  // is frame 50.
  if (BaseDocument* document = GetContext()->GetDocument())
    SetStatusText("Exporting frame %d...", static_cast<int>(document->GetTime().GetFrame(document->GetFps())));
  AbstractRenderer::exportScene();
}

Int32 MaterialxExporter::doRender() {
  switch (_mode) {
    case MaterialxExportMode::Look: return WriteLook();
    case MaterialxExportMode::Materials: return WriteMaterials();
  }
  return 0;
}

Int32 MaterialxExporter::WriteLook() {
  SetStatusText("Writing look to MaterialX file: %s", _outputPath.c_str());
  RendererLogDebug("Write look to MaterialX file: %s", _outputPath.c_str());
  RenderContext* context = GetContext();
  // The universe is written only after the render pass has ended with 0; another code becomes the
  // result of the export, and no look is written.
  const int code = RenderAndWait(context->GetRenderSession(), OX_RENDER_MODE_FREE);
  if (code != 0) return code;
  return OxMaterialxWrite(context->GetUniverse(), _outputPath.c_str(), _lookName.c_str(), _properties.c_str(),
                          _relative);
}

// Finds the root nodes of each material in the way its type needs, then appends it to the file. A
// material that is passed over does not change the result, so 0 can come back with some left out.
// A writer error ends the loop at once and keeps the materials appended before it.
Int32 MaterialxExporter::WriteMaterials() {
  SetStatusText("Writing materials to MaterialX file: %s", _outputPath.c_str());
  RendererLogDebug("Write materials to MaterialX file: %s", _outputPath.c_str());
  // Materials are appended one by one: an earlier file must not keep its materials.
  if (GeFExist(Filename(String(_outputPath)))) GeFKill(Filename(String(_outputPath)));
  RenderContext* context = GetContext();
  for (BaseMaterial* material : _materials) {
    if (!material) continue;
    const std::string name = StringToStdString(material->GetName());
    MaterialRoots roots;
    if (material->IsInstanceOf(kOstrelShaderNetworkMaterialId)) {
      GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(material);
      // Left out without a word, the file would lack the material while the export reports success.
      if (!master) {
        LogWarning("Material %s is not exported: its shader network cannot be read", name.c_str());
        continue;
      }
      OstrelGvShaderNetwork network;
      network.Read(master);
      // Goes from the root port to the connected source, from there to its translator and to that
      // translator's node. A missing step gives null, and that root stays empty.
      const auto nodeAt = [&](Int32 port) -> const OtNode* {
        BaseList2D* source = network.GetResolvedRootInput(port);
        return source ? NodeOf(context->FindTranslator(source)) : nullptr;
      };
      const OtNode* shader = nodeAt(OSTREL_ROOT_PORT_SHADER);
      // Surface and volume shaders arrive through the same root port, so the shader's class flags
      // decide the slot. With the volume bit set, roots.volume gets the node and roots.surface
      // stays null.
      const bool volume = (OstrelShaderNetwork::GetGvRootShaderFlags(master, OSTREL_ROOT_PORT_SHADER, 0) & SHADER_CLASS_VOLUME) != 0;
      (volume ? roots.volume : roots.surface) = shader;
      roots.displacement = nodeAt(OSTREL_ROOT_PORT_DISPLACEMENT);
    } else if (IsNodeMaterial(material)) {
      // One translator stands for the whole graph of a node material, so the roots are looked up
      // inside it by graph node, not through the context as above.
      AbstractTranslator* translator = context->FindTranslator(material);
      if (!translator) {
        LogWarning("Material %s is not exported: the renderer does not translate it", name.c_str());
        continue;
      }
      OstrelGraphShaderNetwork network;
      const maxon::Error error = network.Read(material, OstrelGraphShaderNetwork::READ_ALL, true, true, true);
      // A graph that cannot be read costs only this material; the loop goes on with the next.
      if (error) {
        LogErrorResult(error, "Failed to read Node Material");
        continue;
      }
      const OtNode* shader = NodeOf(translator->FindGraphNode(network.GetShaderRootNode()));
      const bool volume = (network.GetRootShaderFlags(OSTREL_ROOT_PORT_SHADER, 0) & SHADER_CLASS_VOLUME) != 0;
      (volume ? roots.volume : roots.surface) = shader;
      roots.displacement = NodeOf(translator->FindGraphNode(network.GetDisplacementRootNode()));
    } else {
      // Written empty without a word, the material would pass for exported with its shading.
      LogWarning("Material %s is written without a shader: mtlx_mode=material writes the renderer's node and "
                 "shader-network materials (mtlx_mode=look writes every material the scene's objects use)",
                 name.c_str());
    }
    RendererLogDebug("Write material: %s", name.c_str());
    const int code = OxMaterialxWriteMaterial(_outputPath.c_str(), name.c_str(), roots.surface, roots.volume,
                                              roots.displacement);
    if (code != 0) return code;
  }
  return 0;
}
