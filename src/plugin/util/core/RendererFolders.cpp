/*
 * Builds paths below the plug-in folder and help page addresses, turns shape overrides into
 * scene-file text, and resizes images with an external tool. The paths and addresses are put
 * together from fixed parts on each call, with no state kept. A resize runs the tool from the bin
 * folder into a temporary file, loads that file into a bitmap and deletes it again. The status
 * callback at the end serves RenderAndWait, which passes it to the core.
 */
#include "plugin/util/core/RendererFolders.h"

#include <cstdio>
#include <memory>

#include "plugin/util/files/FileUtils.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"

// ---- Folders --------------------------------------------------------------------------

Filename GetRendererBinFolder() { return GeGetPluginPath() + Filename("ostrel") + Filename("bin"); }

// GetDirectory drops the last part, so ".../ostrel/bin" becomes ".../ostrel" before the new parts
// are added.
Filename GetBuiltinOcioConfigFile() {
  return GetRendererBinFolder().GetDirectory() + Filename("ocio") + Filename("configs") + Filename("ostrel") +
         Filename("config.ocio");
}

Filename GetRendererPresetsFolder() { return GetRendererBinFolder().GetDirectory() + Filename("presets"); }

// ---- Help pages -----------------------------------------------------------------------

namespace {

constexpr const char* kHelpBaseAddress = "https://help.quandrel.com/en/index.html?guid=";
constexpr const char* kPluginBookPrefix = "tamrik_guide_";
constexpr const char* kRendererBookPrefix = "ostrel_guide_";

// The page id is prefix, topic and "_html": "index" in the plug-in book gives
// "tamrik_guide_index_html".
String HelpPage(const char* bookPrefix, const std::string& topic) {
  return StdStringToString(std::string(kHelpBaseAddress) + bookPrefix + topic + "_html");
}

}  // namespace

String HelpPageUrl(const char* topic) {
  if (!IsNonEmptyCString(topic)) return String();
  // The dots go because the page ids are written without them: "4.7" asks for
  // "tamrik_guide_47_html".
  return HelpPage(kPluginBookPrefix, ReplaceAll(topic, ".", ""));
}

String UserGuideHelpUrl() { return HelpPage(kPluginBookPrefix, "index"); }
String TutorialsHelpUrl() { return HelpPage(kPluginBookPrefix, "tutorials"); }
String OperatorsHelpUrl() { return HelpPage(kPluginBookPrefix, "operators"); }
String TextureSettingsHelpUrl() { return HelpPage(kPluginBookPrefix, "texture_settings"); }
String MaterialHelpUrl() { return HelpPage(kPluginBookPrefix, "shader_network_material"); }
String TexturesHelpUrl() { return HelpPage(kRendererBookPrefix, "textures"); }
String TxConversionHelpUrl() { return HelpPage(kRendererBookPrefix, "converting_textures_to_tx"); }
String ExpressionAovHelpUrl() { return HelpPage(kRendererBookPrefix, "expression_aovs"); }

// ---- Shape overrides ------------------------------------------------------------------

String FormatShapeOverrides(const ShapeOverrides& overrides) {
  if (overrides.flags == 0) return String();
  std::string text;
  // Appends one "name value" line; opaque with value 1 gives "opaque 1" and a line break.
  const auto line = [&text](const char* name, unsigned value) {
    text += name;
    text += ' ';
    text += std::to_string(value);
    text += '\n';
  };
  if (overrides.flags & SHAPE_OVERRIDE_VISIBILITY) line("visibility", overrides.visibility);
  if (overrides.flags & SHAPE_OVERRIDE_SELF_SHADOWS) line("self_shadows", overrides.selfShadows);
  if (overrides.flags & SHAPE_OVERRIDE_OPAQUE) line("opaque", overrides.opaque);
  if (overrides.flags & SHAPE_OVERRIDE_MATTE) line("matte", overrides.matte);
  // The flag with an empty list writes nothing. Sets "a" and "b" give the header "trace_sets 2 1
  // STRING" and then each quoted name on a line of its own.
  if ((overrides.flags & SHAPE_OVERRIDE_TRACE_SETS) && !overrides.traceSets.empty()) {
    text += "trace_sets " + std::to_string(overrides.traceSets.size()) + " 1 STRING\n";
    for (const std::string& name : overrides.traceSets) text += " \"" + name + "\"\n";
  }
  if (overrides.flags & SHAPE_OVERRIDE_DISPLAY_COLOR) {
    char buffer[256];
    // %f writes six decimals, so 0.5 becomes "0.500000".
    std::snprintf(buffer, sizeof buffer, "display_color %f %f %f", overrides.displayColor[0],
                  overrides.displayColor[1], overrides.displayColor[2]);
    text += buffer;
    text += '\n';
  }
  return StdStringToString(text);
}

// ---- Image resize ---------------------------------------------------------------------

BaseBitmap* ResizeImageFile(const Filename& file, int32_t width, int32_t height) {
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  // Free also clears the pointer it is given, so the return below yields null after a failed
  // resize.
  if (bitmap && !ResizeImageFileInto(file, width, height, bitmap)) BaseBitmap::Free(bitmap);
  return bitmap;
}

bool ResizeImageFileInto(const Filename& file, int32_t width, int32_t height, BaseBitmap* target) {
  const std::string input = StringToStdString(file.GetString());
  // Tested before the temporary file is made, so this return has nothing to clean up.
  if (input.empty() || !target) return false;
  const std::string tool = StringToStdString(GetRendererBinFolder().GetString()) + "/oiiotool";
  // The temporary name takes the input's suffix because oiiotool picks the output format from the
  // file extension.
  const std::string output = MakeTempFileName(StringToStdString(file.GetSuffix()).c_str());
  if (output.empty()) {
    LogError("Failed to create a temporary file to resize image: %s", input.c_str());
    return false;
  }
  const Filename outputFile = StdStringToFilename(output);

  // The file names go to the tool as arguments of their own, never through a shell.
  const CommandLine command = {tool,   input, "-resize", std::to_string(width) + "x" + std::to_string(height),
                               "-o", output};
  // Receives the tool's output, which is used only in the failure message.
  std::string captured;
  const int code = RunCommandCapture(command, captured);
  if (code != 0) {
    LogError("Failed to run oiiotool (exit code: %d): %s\n%s", code, CommandLineToText(command).c_str(),
             captured.c_str());
    // The temporary name was created as an empty file: remove it, or every failed run
    // leaves one behind in the temporary folder.
    std::remove(output.c_str());
    return false;
  }

  // The target is filled straight from the resized file, so the file must exist until this call is
  // done.
  const bool loaded = target->InitFromFile(outputFile, -1) == IMAGERESULT_OK;
  if (!loaded) LogError("Failed to resize image: %s", input.c_str());
  // Removed whether or not the load worked; from here on only the bitmap holds the result.
  std::remove(output.c_str());
  return loaded;
}

// ---- Blocking renders -----------------------------------------------------------------

int RenderUpdateStatusCallback(void*, int updateType, const OxRenderUpdateInfo*) {
  // The first three results are the statuses that IsRenderOver accepts. Any other update, such as
  // a partial image, answers that rendering goes on.
  switch (updateType) {
    case OX_RENDER_UPDATE_INTERRUPT: return OX_RENDER_STATUS_PAUSED;
    case OX_RENDER_UPDATE_FINISHED: return OX_RENDER_STATUS_FINISHED;
    case OX_RENDER_UPDATE_ERROR: return OX_RENDER_STATUS_FAILED;
    default: return OX_RENDER_STATUS_RENDERING;
  }
}
