/*
 * Runs one geometry bake as a special kind of render: Start prepares the render context, calls
 * render() and hands its result back. The overrides shape that run: BeginSession turns the path
 * text into an output path, exportScene translates the scene, and doRender writes the OBJ file in
 * place of an image. SetOptions has to come before each export, because Start ends a run with
 * Reset, which empties the path text.
 */
#include "plugin/bake/ObjExporter.h"

#include <cstdio>

#include "ox/message.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RenderHintNames.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Console errors and warnings only: no log file, statistics or profile.
constexpr uint32_t kBakeLogMask = OX_LOG_WARNINGS | OX_LOG_ERRORS | OX_LOG_BACKTRACE;
constexpr std::size_t kStatusTextSize = 1024;

}  // namespace

ObjExporter::ObjExporter() = default;

ObjExporter::~ObjExporter() = default;

void ObjExporter::SetOptions(const Filename& path, const ObjExportOptions& options) {
  _objPath = StringToStdString(path.GetString());
  _options = options;
}

// Drops only the path text here: _options and _outputPath stay, so GetOutputPath still gives the
// last resolved path after an export.
void ObjExporter::Reset() {
  AbstractRenderer::Reset();
  _objPath.clear();
}

Int32 ObjExporter::Start(BaseDocument* document) {
  RenderContext* context = GetContext();
  context->SetStopped(false);
  if (!document) return OX_ERROR;
  const Float64 startTime = GeGetMilliSeconds();
  // Clear comes before the document and the render kind are set, so that it cannot wipe them.
  context->Clear();
  context->SetDocument(document);
  context->UpdateVideoPost();
  context->SetRenderKind(RenderContext::kBakeGeometry);
  const Int32 result = render();
  if (result != 0) {
    SetStatusText("OBJ export failed");
  } else {
    char text[kStatusTextSize];
    std::snprintf(text, sizeof(text), "OBJ export finished successfully %s",
                  FormatDuration(true, false, GeGetMilliSeconds() - startTime).c_str());
    SetStatusText("%s", text);
  }
  Reset();
  return result;
}

void ObjExporter::CreateTranslators() {
  StatusSetText(String("Creating translators..."));
  AbstractRenderer::CreateTranslators();
}

void ObjExporter::FillSessionSettings(SessionSettings& settings) {
  settings.log.consoleCallback = true;
  settings.log.logMask = kBakeLogMask;
  settings.log.logToFile = false;
  settings.log.statsEnabled = false;
  settings.log.profileEnabled = false;
  settings.record.consoleOn = true;
  settings.record.consoleMask = kBakeLogMask;
  settings.record.fileOn = false;
}

void ObjExporter::BeginSession() {
  // Cleared before the early return, because Reset keeps it: a path left from an earlier export
  // would otherwise pass the empty check in doRender.
  _outputPath.clear();
  if (_objPath.empty()) return;
  PathResolveOptions options = PathResolveOptions::OutputFile();
  options.extension = "obj";
  _outputPath = GetContext()->GetPathResolver().ResolveOutputPath(_objPath, options);
  LogInfo("Exporting to %s", _outputPath.c_str());
  AbstractRenderer::BeginSession();
}

void ObjExporter::exportScene() {
  // Without a session (no path) there is no universe to export into.
  if (!GetContext()->GetUniverse()) return;
  SetStatusText("Exporting selected objects...");
  AbstractRenderer::exportScene();
  // Set after the base export, so that it replaces a device written there.
  if (OtNode* options = OxUniverseGetOptions(GetContext()->GetUniverse()))
    OxNodeSetStr(options, ParamNames::kRenderDevice, "CPU");
}

Int32 ObjExporter::doRender() {
  // An empty path began no session: nothing can be written, which is a failure.
  if (_outputPath.empty() || !GetContext()->GetUniverse()) return OX_ERROR;
  SetStatusText("Writing OBJ file: %s", _outputPath.c_str());
  RendererLogDebug("Write OBJ file: %s", _outputPath.c_str());
  if (OtRenderSession* session = GetContext()->GetRenderSession())
    OxRenderSetHintStr(session, RenderHintNames::kRenderContext, RenderContextNames::kBakeGeometry);
  return WriteObjFile(_outputPath, _options, *GetContext());
}
