// The command-line host: loads the plug-ins, starts them, loads a document when asked, runs
// commands on it, saves it, renders it, and ends the plug-ins. `host -help` prints the usage
// (the option table of HostOptions.cpp).
//
// Every -command runs that command (a command plug-in, or an element type to create; ID:SUB
// the entry SUB of the command's sub-menu, as `CallCommand` with a sub-id), in the order
// given, on the loaded document (without a document: on the host's active document). An id
// that names nothing registered, or a command that fails, is reported on one line and ends
// the program with 1 before anything is saved or rendered. -menus prints the menus as they
// stand after the commands (hostapp::ShownMenus), -files the files the document's elements
// use (hostapp::CollectDocumentFiles). An -answers file after a -command acts as
// the user in the windows that command opens (hostapp::AnswersPlayer), one without a
// -command before it on the document's elements (their attributes' buttons); a step that
// fails ends the program the same way. The work a command leaves running (its window's
// thread, jobs queued for the main thread) ends before the program goes on, and the main loop
// turns until it is idle, as the host's event loop does once a command returns (its EventAdd
// answered, the material manager's swatches brought up to date).
//
// With -view the document is shown in the editor's view: every change is redrawn there and
// followed by the document-recalculated message, as in the host's main window.
//
// With -ipr the document is shown in the renderer's interactive-render window, its settled
// picture saved, then again after each edit of the -edits file (IprSession.h). -save and
// -saveproject follow that session (and a -viewport session with -edits), so that the saved
// document holds its edits; otherwise they come before a render.
//
// With -teamrender N the document's current frame is rendered as a single-frame Team Render
// job of N clients in this process; the render engine saves it, OUT being the image path of
// the render settings (format by its suffix, the regular image on). With -teamrenderlose C:M
// client C drops off the network once it sent M messages (0: it never reaches the server);
// C:M:N makes the outage short, its link back after N failed sends. With -teamrenderstop C:M
// client C's render is stopped on its machine once the server took M of its messages.
//
// Every argument (those of the host included) reaches the plug-ins through
// C4DPL_COMMANDLINEARGS and GetCommandLineArgs. An argument that is no option of the host or
// of its plug-ins is refused before anything runs, and so is a run without arguments.
// A plug-in that answers C4DPL_COMMANDLINEARGS with true ran a job of the command line (an
// export, a bake): the host then renders nothing of its own (-render, -ipr, -teamrender).
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "c4d.h"
#include "c4d_documentload.h"
#include "c4d_documentsave.h"
#include "c4d_projectsave.h"
#include "hostapp/answers_player.h"
#include "hostapp/command_line.h"
#include "hostapp/dialog_answers.h"
#include "hostapp/material_manager.h"
#include "hostapp/document_json.h"
#include "hostapp/document_view.h"
#include "hostapp/host.h"
#include "hostapp/host_windows.h"
#include "hostapp/screen.h"
#include "hostapp/teamrender.h"
#include "FrameFile.h"
#include "HostOptions.h"
#include "Interruption.h"
#include "IprSession.h"
#include "MainLoop.h"
#include "PictureSave.h"
#include "RenderMemory.h"
#include "ViewportTextures.h"

namespace {

// The picture's file, checked before anything loads or renders: a render of minutes once
// ended in "unknown image format" or in a folder's name. False (with a message) when the
// file cannot be an image the host writes.
bool CheckImageOutput(const Options& options) {
  if (options.image.empty() || !(options.render || options.ipr)) return true;
  const std::string& image = options.image;
  std::error_code error;
  if (std::filesystem::is_directory(image, error)) {
    std::fprintf(stderr, "host: -oimage \"%s\" is a folder; it takes an image file (format by suffix)\n", image.c_str());
    return false;
  }
  const std::size_t slash = image.find_last_of('/');
  const std::size_t dot = image.find_last_of('.');
  const bool suffixed = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const Int32 format = suffixed ? GetImageFilterForSuffix(image.substr(dot + 1)) : 0;
  // A format the host knows but cannot write (it reads psd) once rendered in full first.
  if (!format || !hostapp::WritesImageFormat(format)) {
    const std::string what = !suffixed ? "unknown image format (the file has no suffix)"
                             : !format ? "unknown image format \"" + image.substr(dot) + "\""
                                       : "the host writes no \"" + image.substr(dot) + "\" images";
    std::fprintf(stderr, "host: -oimage \"%s\": %s (it writes %s)\n", image.c_str(), what.c_str(),
                 hostapp::WrittenImageSuffixes().c_str());
    return false;
  }
  const std::filesystem::path folder = std::filesystem::path(image).parent_path();
  if (!folder.empty() && !std::filesystem::exists(folder, error)) {
    std::fprintf(stderr, "host: -oimage \"%s\": the folder \"%s\" does not exist\n", image.c_str(), folder.c_str());
    return false;
  }
  // A folder the user cannot write to (or a file in the folder's place) once let the whole
  // render run before the save failed: the save's first step is tried now.
  const std::string problem = hostapp::FileWriteProblem(image);
  if (!problem.empty()) {
    std::fprintf(stderr, "host: -oimage \"%s\": %s; nothing is rendered\n", image.c_str(), problem.c_str());
    return false;
  }
  return true;
}

// A render whose picture nothing keeps (no -oimage, render settings that save no image) and
// that has nothing else to write (no -save, no command, no job a plug-in took from the command
// line) is refused before it runs: it once rendered in full and ended with "no output image
// given" and status 0. A plug-in option that runs no job (a log level) keeps nothing either.
bool SomethingToWrite(const Options& options, BaseDocument* doc, bool commandLineTaken) {
  if (!options.render || !options.image.empty() || !options.saveAs.empty() || !options.projectFolder.empty() ||
      !options.viewportFolder.empty() ||
      !options.commands.empty() ||
      commandLineTaken)
    return true;
  const RenderData* renderData = doc->GetActiveRenderData();
  if (renderData) {
    const BaseContainer& settings = *renderData->GetDataInstance();
    if (settings.GetBool(RDATA_SAVEIMAGE) && !settings.GetFilename(RDATA_PATH).GetString().GetUtf8().empty()) return true;
  }
  std::fflush(stdout);
  std::fprintf(stderr, "host: nothing would keep the picture: -render needs -oimage OUT (or render settings that save "
                       "the image); nothing is rendered\n");
  return false;
}

// The longest the program waits for the work a step left running.
constexpr Int32 kWorkTimeoutSeconds = 600;

// Lets the work a step left running end: the threads started since the mark, the jobs it
// queued for the main thread (hostapp::FinishRunningWork); false (reported) when it is still
// running after kWorkTimeoutSeconds.
bool FinishCommandWork(const std::string& step, std::uint64_t mark) {
  if (hostapp::FinishRunningWork(mark, kWorkTimeoutSeconds * 1000)) return true;
  ApplicationOutput("host: the work of @ is still running after @ seconds", step, kWorkTimeoutSeconds);
  return false;
}

// Lets a command's work end as the host's event loop does once the command returns: the loop
// turns until it is idle (the command's EventAdd answered, its events delivered, the swatches of
// the materials it changed rendered), and the threads and main-thread jobs it started end; false
// (reported) when it is still busy after kWorkTimeoutSeconds.
bool SettleCommandWork(const std::string& step, std::uint64_t mark) {
  if (TurnMainLoopUntilIdle(mark, std::chrono::steady_clock::now() + std::chrono::seconds(kWorkTimeoutSeconds))) return true;
  ApplicationOutput("host: the work of @ is still running after @ seconds", step, kWorkTimeoutSeconds);
  return false;
}

// Runs the commands of the command line on the active document, each with the user of its
// answers file; false (reported) when one is unknown, fails, or a step of its answers fails.
bool RunCommands(const Options& options) {
  // The user who works the host's windows sees its material manager beside them, with a
  // swatch of every material.
  struct ShownManager {
    explicit ShownManager(bool shown) : shown(shown) {
      if (shown) hostapp::OpenMaterialManager();
    }
    ~ShownManager() {
      if (shown) hostapp::CloseMaterialManager();
    }
    bool shown;
  } manager(!options.commands.empty());
  for (const CommandRun& command : options.commands) {
    const std::string name = std::to_string(command.id) + (command.subid ? ":" + std::to_string(command.subid) : "");
    if (command.id != kNoCommand && !FindPlugin(command.id)) {
      ApplicationOutput("host: unknown command @", command.id);
      return false;
    }
    const std::uint64_t mark = hostapp::ThreadStartMark();
    std::optional<hostapp::AnswersPlayer> user;
    if (!command.answers.empty()) {
      std::string error;
      std::optional<hostapp::DialogAnswers> answers = hostapp::DialogAnswers::Load(command.answers, &error);
      if (!answers) {
        ApplicationOutput("host: answers file \"@\": @", command.answers, error);
        return false;
      }
      user.emplace(std::move(*answers));
    }
    const Bool done = command.id == kNoCommand || CallCommand(command.id, command.subid);
    hostapp::DeliverSpecialEvents();
    // A step of a modal dialog that failed inside the command says more than the command.
    if (user && !user->Error().empty()) {
      ApplicationOutput("host: answers file \"@\": @", command.answers, user->Error());
      return false;
    }
    if (!done) {
      ApplicationOutput("host: command @ failed", name);
      return false;
    }
    if (user && !user->Play()) {
      ApplicationOutput("host: answers file \"@\": @", command.answers, user->Error());
      return false;
    }
    // What the command left running (an export on its window's thread, reactions queued for
    // the main thread, the main loop's answer to its changes) ends before the next command, the
    // save, the render or the end.
    if (!SettleCommandWork("command " + name, mark)) return false;
  }
  return true;
}

// Why a render ended without a picture, for the one line the program prints.
const char* RenderFailureReason(RENDERRESULT result) {
  switch (static_cast<Int32>(result)) {
    case 1: return "out of memory";
    case 3: return "the image buffer could not be made";
    case 5: return "the render engine reported a failed render";
    case 6: return "the render was stopped";
    case 8: return "no render engine";
    case 1001: return "the render engine's renderer is missing";
    default: return "the render did not complete";
  }
}

struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
struct ImageDeleter {
  void operator()(MultipassBitmap* image) const { MultipassBitmap::Free(image); }
};

// The current frame as a Team Render job; the render engine saves the image.
bool RenderTeamRenderJob(const Options& options, BaseDocument* doc) {
  RenderData* renderData = doc->GetActiveRenderData();
  BaseContainer& settings = *renderData->GetDataInstance();
  if (!options.image.empty()) {
    // The render engine resolves a relative image path against the document's folder; the
    // command line means the current folder, as the ordinary render's save does.
    std::error_code absoluteError;
    std::string path = std::filesystem::absolute(options.image, absoluteError).string();
    if (absoluteError) path = options.image;
    const std::size_t dot = path.find_last_of('.');
    const Int32 format = dot == std::string::npos ? 0 : GetImageFilterForSuffix(path.substr(dot + 1));
    if (!format) {
      ApplicationOutput("host: unknown image format of \"@\"", options.image);
      return false;
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || dot > slash) path = path.substr(0, dot);  // the engine adds the format's suffix
    settings.SetFilename(RDATA_PATH, Filename(String(path)));
    settings.SetInt32(RDATA_FORMAT, format);
    settings.SetBool(RDATA_SAVEIMAGE, true);
    settings.SetInt32(RDATA_FRAMESEQUENCE, RDATA_FRAMESEQUENCE_CURRENTFRAME);
  }
  // As the Team Render server before it sends the job: the assets the clients need, as the
  // elements name them for Team Render (without the parameters that hold them).
  const std::vector<FileListEntry> assets = hostapp::CollectDocumentFiles(doc, FILELIST_FLAG_NOOWNER);
  for (const FileListEntry& asset : assets) ApplicationOutput("host: Team Render asset @", asset.file.GetString());
  ApplicationOutput("host: Team Render sends @ assets to its clients", static_cast<Int32>(assets.size()));
  std::string error;
  const RENDERRESULT result =
      hostapp::RenderTeamRenderFrame(doc, static_cast<Int32>(options.teamRenderClients), &error, options.teamRenderLost,
                                     options.teamRenderStopped);
  hostapp::DeliverSpecialEvents();
  if (result != RENDERRESULT_OK) {
    ApplicationOutput("host: the Team Render job failed: @ (result @)", error, static_cast<Int32>(result));
    return false;
  }
  ApplicationOutput("host: Team Render frame saved to @", options.image);
  return true;
}

// A file's size as the loading line shows it.
std::string FileSizeText(const std::string& path) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  if (error) return std::string();
  char text[48];
  if (bytes < 1024) std::snprintf(text, sizeof text, " (%ju bytes)", bytes);
  else if (bytes < 1024 * 1024) std::snprintf(text, sizeof text, " (%.1f KB)", static_cast<double>(bytes) / 1024.0);
  else std::snprintf(text, sizeof text, " (%.1f MB)", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// Loads the document (a JSON document or the host's own format) and makes it the active
// one, which the application owns then; null (reported) when it cannot be loaded. The
// loading line gives the file's size: a large document reads for seconds before anything
// else is said.
// The picture a user copied to the clipboard before the run; false (reported) when the file
// holds none.
bool CopyImageToClipboard(const std::string& path) {
  std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> picture(BaseBitmap::Alloc(), [](BaseBitmap* b) { BaseBitmap::Free(b); });
  if (!picture || picture->InitFromFile(Filename(String(path))) != IMAGERESULT_OK || !CopyBitmapToClipboard(picture.get(), 0)) {
    ApplicationOutput("host: cannot copy the picture of \"@\" to the clipboard", path);
    return false;
  }
  return true;
}

BaseDocument* LoadActiveDocument(const Options& options) {
  if (!options.clipboardImage.empty() && !CopyImageToClipboard(options.clipboardImage)) return nullptr;
  ApplicationOutput("host: loading \"@\"@", options.document, FileSizeText(options.document));
  // Read without the SDK's own console line, which said the reason a second time.
  std::string error;
  std::unique_ptr<BaseDocument, DocumentDeleter> doc(hostapp::LoadDocumentFile(options.document, &error));
  if (!doc) {
    ApplicationOutput("host: cannot load document \"@\": @", options.document, error);
    return nullptr;
  }
  InsertBaseDocument(doc.get());
  SetActiveDocument(doc.get());
  BaseDocument* loaded = doc.release();  // the application's now
  // Reactions the plug-ins queued for the main thread while the document was built run
  // before anything else; threads the load started (the release check) are not waited for.
  if (!FinishCommandWork("loading the document", ~std::uint64_t{0})) return nullptr;
  return loaded;
}

// Opens the editor's view on the document as the user sees it in the main window; the host's
// first turn of the main loop evaluates the document and draws it there.
bool ShowInView(BaseDocument* doc) {
  if (!hostapp::OpenDocumentView(doc)) {
    ApplicationOutput("host: the document cannot be shown in a view");
    return false;
  }
  const std::uint64_t mark = hostapp::ThreadStartMark();
  hostapp::RunMainLoopStep();
  return FinishCommandWork("opening the view", mark);
}

// One line per file an element of the document names ("host: file PATH"), then their count.
void PrintDocumentFiles(BaseDocument* doc) {
  const std::vector<FileListEntry> files = hostapp::CollectDocumentFiles(doc);
  for (const FileListEntry& entry : files) ApplicationOutput("host: file @", entry.file.GetString().GetUtf8());
  ApplicationOutput("host: files used by the document: @", static_cast<Int32>(files.size()));
}

// Saves the document through the host's save, in the host's own binary format for a name that
// ends in ".c4d", else as a JSON document; false (reported) when it fails.
bool SaveActiveDocument(const Options& options, BaseDocument* doc) {
  const std::string& name = options.saveAs;
  const bool binary = name.size() > 4 && name.compare(name.size() - 4, 4, ".c4d") == 0;
  if (!SaveDocument(doc, Filename(String(name)), SAVEDOCUMENTFLAGS_NONE, binary ? FORMAT_C4DEXPORT : hostapp::kJsonDocumentFormat)) {
    ApplicationOutput("host: cannot save the document to \"@\"", options.saveAs);
    return false;
  }
  ApplicationOutput("host: document saved to @", options.saveAs);
  return true;
}

// Saves the document with its files into the project folder; false (reported) when it fails.
// A file an element names that is not found is named; the project goes without it.
bool SaveActiveProject(const Options& options, BaseDocument* doc) {
  std::vector<Filename> copied;
  std::vector<ProjectMissingFile> missing;
  const bool saved =
      SaveProject(doc, Filename(String(options.projectFolder)), hostapp::kJsonDocumentFormat, &copied, &missing);
  for (const ProjectMissingFile& file : missing)
    ApplicationOutput("host: the file \"@\" of \"@\" was not found; the project goes without it", file.file.GetString(),
                      file.element);
  if (!saved) {
    ApplicationOutput("host: cannot save the project to \"@\"", options.projectFolder);
    return false;
  }
  ApplicationOutput("host: project saved to @ with @ files", options.projectFolder, static_cast<Int32>(copied.size()));
  return true;
}

// False (reported, with the figures) when the picture needs more memory than the run may still
// take: checked before the render, which would otherwise stop part-way with an abort.
bool PictureFitsInMemory(Int32 width, Int32 height) {
  const std::uint64_t needed = PictureBytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
  const std::optional<std::uint64_t> usable = UsableMemoryBytes();
  if (!usable || needed <= *usable) return true;
  ApplicationOutput("host: a @ x @ picture needs about @, more than the @ this run may still use; nothing is rendered", width,
                    height, MemoryText(needed), MemoryText(*usable));
  return false;
}

// No frame's picture may land on a file the document reads: numbered frames once overwrote the
// numbered textures of the document in the same folder, without a word. False (reported) when
// one would, before anything renders.
bool OutputsSpareDocumentFiles(const Options& options, BaseDocument* doc, long first, long last) {
  if (options.image.empty()) return true;
  const std::vector<std::string> read = hostapp::DocumentFilesOnDisk(doc);
  if (read.empty()) return true;
  for (long frame = first; frame <= last; ++frame) {
    const std::string file = FrameFile(options.image, frame, first != last);
    std::error_code error;
    const std::string canonical = std::filesystem::weakly_canonical(file, error).string();
    if (error || std::find(read.begin(), read.end(), canonical) == read.end()) continue;
    ApplicationOutput("host: -oimage \"@\": frame @ would be saved to \"@\", a file the document reads; nothing is rendered",
                      options.image, static_cast<Int32>(frame), file);
    return false;
  }
  return true;
}

// Renders the frames of the document and saves them; false (reported) on any failure.
bool RenderFrames(const Options& options, BaseDocument* active) {
  RenderData* renderData = active->GetActiveRenderData();
  if (!renderData) {
    ApplicationOutput("host: the document has no render settings");
    return false;
  }
  const BaseContainer settings = *renderData->GetDataInstance();
  const Int32 engine = settings.GetInt32(RDATA_RENDERENGINE);
  BaseVideoPost* engineVideoPost = engine ? renderData->FindVideoPost(engine) : nullptr;
  if (!engineVideoPost || !engineVideoPost->IsEnabled() || !engineVideoPost->GetNodeData()) {
    ApplicationOutput("host: the render settings name no render engine that is installed and enabled (render engine @); "
                      "nothing is rendered",
                      engine);
    return false;
  }

  const Int32 width = std::max(1, static_cast<Int32>(settings.GetFloat(RDATA_XRES, 800.0)));
  const Int32 height = std::max(1, static_cast<Int32>(settings.GetFloat(RDATA_YRES, 600.0)));
  if (!PictureFitsInMemory(width, height)) return false;

  if (options.teamRenderClients > 0) return RenderTeamRenderJob(options, active);

  const Int32 fps = active->GetFps();
  const long first = options.hasFrames ? options.firstFrame : active->GetTime().GetFrame(fps);
  const long last = options.hasFrames ? options.lastFrame : first;
  if (!OutputsSpareDocumentFiles(options, active, first, last)) return false;
  bool ok = true;
  for (long frame = first; frame <= last && ok && !Interrupted(); ++frame) {
    BaseContainer frameSettings = settings;
    frameSettings.SetTime(RDATA_FRAMEFROM, BaseTime(static_cast<Float>(frame), fps));
    frameSettings.SetTime(RDATA_FRAMETO, BaseTime(static_cast<Float>(frame), fps));
    std::unique_ptr<MultipassBitmap, ImageDeleter> image(MultipassBitmap::Alloc(width, height, COLORMODE_ARGBf));
    if (!image) {
      ApplicationOutput("host: rendering frame @ failed: the @ x @ picture could not be made (out of memory)",
                        static_cast<Int32>(frame), width, height);
      ok = false;
      break;
    }
    ApplicationOutput("host: rendering frame @", static_cast<Int32>(frame));
    InterruptibleThread thread;
    const RENDERRESULT result = RenderDocument(active, frameSettings, nullptr, nullptr, image.get(),
                                               RENDERFLAGS_EXTERNAL | RENDERFLAGS_BATCHRENDER, &thread);
    hostapp::DeliverSpecialEvents();
    if (result != RENDERRESULT_OK) {
      ApplicationOutput("host: rendering frame @ failed: @ (result @)", static_cast<Int32>(frame),
                        RenderFailureReason(result), static_cast<Int32>(result));
      ok = false;
      break;
    }
    if (options.image.empty()) {
      ApplicationOutput("host: frame @ rendered; no output image given (-oimage)", static_cast<Int32>(frame));
      continue;
    }
    const std::string file = FrameFile(options.image, frame, first != last);
    if (!SavePictureFile(*image, file, SAVEBIT_ALPHA | SAVEBIT_MULTILAYER)) {
      ok = false;
      break;
    }
    ApplicationOutput("host: frame @ saved to @", static_cast<Int32>(frame), file);
  }
  return ok;
}

}  // namespace

// The end of a run that met an exception nobody caught, on any thread: an allocation that
// failed (a picture's buffers, a thread that could not start) once aborted the program with the
// runtime's own message. One line, status 1.
[[noreturn]] void EndOnUncaughtException() {
  std::string reason = "an unknown failure";
  if (const std::exception_ptr failure = std::current_exception()) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      reason = "out of memory";
    } catch (const std::exception& e) {
      reason = e.what();
    } catch (...) {
    }
  }
  std::fflush(stdout);
  std::fprintf(stdout, "host: the run stops: %s; exit status 1\n", reason.c_str());
  std::fflush(stdout);
  std::_Exit(1);
}

// The status of a run ended by Ctrl-C, as a shell reports a program the signal ended.
constexpr int kInterruptedStatus = 130;

int main(int argc, char** argv) {
  std::set_terminate(EndOnUncaughtException);
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  Options options;
  options.pluginsFolder = TAMRIK_DEFAULT_PLUGINS_DIR;
  if (!ParseOptions(argc, argv, options)) return 2;
  if (options.help) {
    PrintUsage(stdout);
    return 0;
  }
  if (!CheckOptionCombination(options)) return 2;
  if (!CheckImageOutput(options)) return 2;

  // Past a file-size limit a write fails with its reason instead of ending the program:
  // the host's writes replace their files only once whole, and say why they failed.
  std::signal(SIGXFSZ, SIG_IGN);
  // A console that was closed (the output piped into a program that stopped reading) costs no
  // picture: its lines fail to be written and the run goes on.
  std::signal(SIGPIPE, SIG_IGN);
  AnswerInterruptions();
  hostapp::SetConsoleEcho(true);
  hostapp::SetVersionType(VERSIONTYPE_COMMANDLINE);
  hostapp::SetCommandLineArgs(std::vector<std::string>(argv, argv + argc));
  hostapp::SetScreenPixelRatio(options.pixelRatio);
  hostapp::SetCurrentLanguage(options.language);

  // The installation comes with its library (the material-preview scenes among it) before
  // any plug-in looks there.
  if (!hostapp::InstallShippedLibrary()) return 1;
  hostapp::PluginModules& modules = hostapp::PluginModules::Get();
  std::error_code folderError;
  if (!std::filesystem::is_directory(options.pluginsFolder, folderError)) {
    std::printf("host: plug-in folder \"%s\" does not exist; nothing is loaded or rendered\n", options.pluginsFolder.c_str());
    return 1;
  }
  // Without a module the document's plug-in elements could not even be read: the lines of
  // the load say what was searched or why each module failed.
  if (modules.LoadFolder(options.pluginsFolder) == 0) {
    ApplicationOutput("host: no plug-in module was loaded; nothing is loaded or rendered");
    return 1;
  }
  // The preferences kept from the last run are there before the plug-ins register their pages
  // (a file that cannot be read is named, and the preferences start from their defaults).
  hostapp::LoadPreferences();
  // The host's own windows (the asset browser, the node editor) have their commands before the
  // plug-ins start, which may call them.
  hostapp::RegisterHostWindowCommands();
  hostapp::RegisterHostPreferencePages();
  modules.StartAll();

  hostapp::DeliverSpecialEvents();
  // A plug-in that ran its job from the command line (an export, a bake) took the run: the
  // host renders nothing of its own then, as a command-line renderer whose arguments a
  // plug-in handled.
  const bool commandLineTaken = hostapp::CommandLineTakenByPlugin();
  int status = 0;
  // A job option that no plug-in took did nothing (the renderer's plug-in is not among the
  // modules): the run says so and fails instead of ending as if the job were done.
  BaseDocument* doc = nullptr;
  if (!options.pluginJob.empty() && !commandLineTaken) {
    ApplicationOutput("host: no plug-in took @ from the command line (no module of \"@\" runs its job); nothing of it was "
                      "done",
                      options.pluginJob, options.pluginsFolder);
    status = 1;
  } else if (!(doc = options.document.empty() ? GetActiveDocument() : LoadActiveDocument(options)))
    status = 1;
  else if (!SomethingToWrite(options, doc, commandLineTaken))
    status = 2;
  else if ((options.view && !ShowInView(doc)) || !RunCommands(options))
    status = 1;
  else {
    if (options.menus) {
      std::fflush(stdout);
      std::fputs(hostapp::ShownMenus(doc).c_str(), stdout);
      std::fflush(stdout);
    }
    if (options.files) PrintDocumentFiles(doc);
    // A user who edits in an interactive session (the interactive-render window, the viewport
    // with an edits file) and then saves keeps the edits: the saves follow such a session. They
    // come before a render, whose files a save-as places in the document's new folder.
    const bool iprRuns = options.ipr && !commandLineTaken;
    const bool savesAfterSession = iprRuns || (!options.viewportFolder.empty() && !options.edits.empty());
    const auto saves = [&] {
      return (options.saveAs.empty() || SaveActiveDocument(options, doc)) &&
             (options.projectFolder.empty() || SaveActiveProject(options, doc));
    };
    if (!savesAfterSession && !saves()) status = 1;
    else if (!options.viewportFolder.empty() && !SaveViewportTextures(doc, options.viewportFolder, options.edits)) status = 1;
    else if ((options.render || options.ipr) && commandLineTaken)
      ApplicationOutput("host: a plug-in took the command line and ran its job; the host renders nothing of its own");
    else if (Interrupted()) status = kInterruptedStatus;
    else if (options.render && !RenderFrames(options, doc)) status = 1;
    else if (Interrupted()) status = kInterruptedStatus;
    else if (iprRuns && !RunIprSession(doc, options.edits, options.image)) status = 1;
    else if (Interrupted()) status = kInterruptedStatus;
    else if (savesAfterSession && !saves()) status = 1;
  }
  hostapp::DeliverSpecialEvents();

  modules.EndAll();
  // What the plug-ins keep in their preferences outlives the run, up to their last message.
  if (!hostapp::SavePreferences()) status = 1;
  // Ctrl-C ended the run after the step it came in (that step's file whole): the run did not do
  // all it was asked, whatever the steps answered.
  if (Interrupted()) {
    ApplicationOutput("host: the run was interrupted (Ctrl-C); the step under way was completed and no later step ran; "
                      "exit status @",
                      kInterruptedStatus);
    return kInterruptedStatus;
  }
  // A run whose plug-ins or renderer reported an error did not do all it was asked, even
  // when each step answered success (a command-line export of a scene that cannot be read).
  if (status == 0 && hostapp::ConsoleErrorCount() > 0) {
    ApplicationOutput("host: the run reported errors (@); exit status 1", static_cast<Int32>(hostapp::ConsoleErrorCount()));
    status = 1;
  }
  return status;
}
