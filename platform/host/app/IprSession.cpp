// The -ipr session. The window is the renderer's own, opened with its registered command
// (1032195) and driven through the host's gadget machinery: its start button, its "Center
// bitmap" menu entry, its camera list and the steps of "window" edits (its toolbar, menus and
// lists) as steps of an answers file (hostapp::AnswersPlayer),
// its AOV selector's popup menu (which answers files have no step for) directly. The render has settled when the renderer answers the host's IPR state query
// (plug-in message 1052843) with "not rendering" and no special event is left to deliver; the
// host waits for the renderer's next event in between, up to the edits file's timeout.
#include "IprSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <utility>
#include <optional>
#include <string>

#include "FrameFile.h"
#include "PictureSave.h"
#include "c4d.h"
#include "c4d_basedraw.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "hostapp/answers_player.h"
#include "hostapp/dialog_answers.h"
#include "hostapp/document_edits.h"
#include "hostapp/document_editor.h"
#include "hostapp/host.h"
#include "hostapp/view_picture.h"

namespace {

constexpr Int32 kIprWindowCommand = 1032195;
constexpr Int32 kIprRenderingQuery = 1052843;
// Gadgets of the window: the start/stop button, the AOV selector, the view group and the
// image area inside it (its border takes 2 pixels on every side).
constexpr Int32 kStartStopButton = 1001;
constexpr Int32 kPauseButton = 1002;
constexpr Int32 kAutoStartEntry = 1149;
constexpr Int32 kCenterImageEntry = 1272;
constexpr Int32 kAovSelector = 1007;
constexpr Int32 kCameraList = 1022;
constexpr Int32 kViewGroup = 1004;
constexpr Int32 kImageArea = 1005;
constexpr Int32 kViewBorder = 4;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

class IprSession {
 public:
  IprSession(BaseDocument* doc, const hostapp::DocumentEditsFile& edits, const std::string& image)
      : doc_(doc), edits_(edits), image_(image) {}

  bool Run() {
    // The host evaluates a document it has opened before anything draws or renders it.
    EventAdd();
    hostapp::RunMainLoopStep();
    if (!OpenWindow() || !Start() || !Settle("the first render") || !SavePicture(0)) return StopAnd(false);
    hostapp::DocumentEditor editor(doc_);
    long picture = 1;
    for (const hostapp::DocumentEdit& edit : edits_.Edits()) {
      // Work the edit starts on threads of its own (the window's test render) is part of it.
      const std::uint64_t mark = hostapp::ThreadStartMark();
      std::string error;
      bool applied = false;
      switch (edit.kind) {
        case hostapp::DocumentEdit::Kind::kAov: applied = PickAov(edit, &error); break;
        case hostapp::DocumentEdit::Kind::kCamera: applied = PickCamera(edit, &error); break;
        case hostapp::DocumentEdit::Kind::kWindow: applied = PlayWindowSteps(edit, &error); break;
        default: applied = editor.Apply(edit, &error); break;
      }
      if (!applied) {
        ApplicationOutput("host: @", error);
        return StopAnd(false);
      }
      if (!Settle(edit.where, mark) || !SavePicture(picture++)) return StopAnd(false);
    }
    return StopAnd(true);
  }

 private:
  bool OpenWindow() {
    if (!FindPlugin(kIprWindowCommand)) {
      ApplicationOutput("host: the interactive-render window is not installed (command @)", kIprWindowCommand);
      return false;
    }
    CallCommand(kIprWindowCommand);
    window_ = hosttest::FindOpenDialog(kIprWindowCommand);
    area_ = window_ ? hosttest::DialogUserArea(*window_, kImageArea) : nullptr;
    if (!area_) {
      ApplicationOutput("host: the interactive-render window did not open");
      return false;
    }
    // The user makes the window as large as the render settings' picture.
    RenderData* rd = doc_->GetActiveRenderData();
    const BaseContainer settings = rd ? *rd->GetDataInstance() : BaseContainer();
    width_ = std::max(1, static_cast<Int32>(settings.GetFloat(RDATA_XRES, 800.0)));
    height_ = std::max(1, static_cast<Int32>(settings.GetFloat(RDATA_YRES, 600.0)));
    hosttest::SetGadgetSize(*window_, kViewGroup, width_ + kViewBorder, height_ + kViewBorder);
    hosttest::LayoutUserArea(*area_, width_, height_);
    // The window opened without a size and centred its view on nothing: the user chooses
    // the menu entry that centres the picture in the sized view.
    std::string error;
    if (!Play("{\"dialog\": " + std::to_string(kIprWindowCommand) + ", \"menu\": " + std::to_string(kCenterImageEntry) + "}",
              &error)) {
      ApplicationOutput("host: the interactive-render window cannot centre its picture: @", error);
      return false;
    }
    return true;
  }

  // The window starts the render as it opens when its "auto start" menu entry is checked;
  // otherwise the user presses its start button.
  bool Start() {
    const std::optional<hosttest::MenuEntryRecord> autoStart = hosttest::DialogMenuEntry(*window_, kAutoStartEntry);
    if (!autoStart || !autoStart->checked) {
      std::string error;
      if (!Play("{\"dialog\": " + std::to_string(kIprWindowCommand) + ", \"press\": " + std::to_string(kStartStopButton) + "}",
                &error)) {
        ApplicationOutput("host: the interactive render could not be started: @", error);
        return false;
      }
    }
    // A small picture can be done before the host looks (a loaded machine): the window's
    // pause button, enabled while its render session is on, says the render started.
    if (!Rendering() && hostapp::MainLoopIdle() && !PauseEnabled()) {
      ApplicationOutput("host: the interactive render did not start");
      return false;
    }
    started_ = true;
    return true;
  }

  bool PauseEnabled() const {
    const std::optional<hosttest::GadgetRecord> pause = hosttest::DialogGadget(*window_, kPauseButton);
    return pause && pause->enabled;
  }

  // Stops a render the session started as the user leaves: the window's close box, which
  // stops what it renders (a start button pressed now would start a render the edits left
  // stopped, or the one of a window they opened again without starting it).
  bool StopAnd(bool result) {
    if (started_) {
      hostapp::RunMainLoopStep();
      if (GeDialog* open = hosttest::FindOpenDialog(kIprWindowCommand)) hosttest::ClickCloseBox(*open);
      hostapp::RunMainLoopStep();
      started_ = false;
    }
    return result;
  }

  static Int32 MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return static_cast<Int32>(std::clamp<long long>(left, 0, 86400000));
  }

  bool Rendering() const {
    bool rendering = false;
    hostapp::PluginModules::Get().Broadcast(kIprRenderingQuery, &rendering);
    return rendering;
  }

  // Turns the host's main loop until the renderer is done, nothing is left to deliver and no
  // thread started since the mark (when there is one) runs; between turns it waits for the
  // renderer's next event. The interactive renderer answers whether it renders; a test render
  // runs on a thread of its own, which the host sees end.
  bool Settle(const std::string& what, std::optional<std::uint64_t> mark = std::nullopt) {
    const auto timeout = std::chrono::duration<double>(edits_.TimeoutSeconds());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(timeout);
    for (;;) {
      hostapp::RunMainLoopStep();
      bool late = false;
      const bool working = mark && hostapp::RunningThreadCountSince(*mark) > 0;
      if (Rendering()) late = !hostapp::WaitForSpecialEvent(MillisecondsUntil(deadline));
      else if (!working && hostapp::MainLoopIdle()) return true;
      // A thread that ends posts no event of its own: the wait is bounded so that its end is seen.
      else if (working) hostapp::WaitForSpecialEvent(std::min<Int32>(MillisecondsUntil(deadline), 20));
      // Not rendering but busy: an event or an EventAdd of the last turn is answered in the next.
      if (late || std::chrono::steady_clock::now() >= deadline) {
        ApplicationOutput("host: the interactive render did not settle within @ seconds after @", edits_.TimeoutSeconds(),
                          what);
        return false;
      }
    }
  }

  // The entry of the camera's name in the window's camera list, chosen as a user picks it.
  bool PickCamera(const hostapp::DocumentEdit& edit, std::string* error) {
    if (Play("{\"dialog\": " + std::to_string(kIprWindowCommand) + ", \"set\": " + std::to_string(kCameraList) +
                 ", \"value\": " + JsonText(edit.camera) + "}",
             error))
      return true;
    // The step is the program's own: the line names the user's edit, not the step.
    const std::string step = "steps[0]: ";
    if (error->rfind(step, 0) == 0) error->erase(0, step.size());
    *error = edit.where + ".camera: " + *error;
    return false;
  }

  // The user's steps in the open windows (the toolbar, menus and lists of the interactive-
  // render window), as an answers file's; a failed step is named by the edit's place.
  static bool PlayWindowSteps(const hostapp::DocumentEdit& edit, std::string* error) {
    if (PlayAll("{\"steps\": " + edit.steps + "}", error)) return true;
    *error = edit.where + "." + *error;
    return false;
  }

  // One step of an answers file (hostapp::AnswersPlayer), played in the open windows.
  static bool Play(const std::string& step, std::string* error) { return PlayAll("{\"steps\": [" + step + "]}", error); }

  static bool PlayAll(const std::string& answersText, std::string* error) {
    std::optional<hostapp::DialogAnswers> answers = hostapp::DialogAnswers::Parse(answersText, error);
    if (!answers) return false;
    hostapp::AnswersPlayer user(std::move(*answers));
    if (user.Play()) return true;
    *error = user.Error();
    return false;
  }

  // A text as a JSON string.
  static std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out += escaped;
      } else {
        out += c;
      }
    }
    return out + "\"";
  }

  // The AOV selector's menu, looked at once, then the entry of that name chosen: the two
  // clicks of a user.
  bool PickAov(const hostapp::DocumentEdit& edit, std::string* error) {
    hosttest::ClickCustomGui(*window_, kAovSelector);
    const std::vector<hosttest::PopupRecord> popups = hosttest::Popups();
    const Int32 entry = popups.empty() ? 0 : MenuEntry(popups.back().menu, edit.aov);
    if (entry == 0) {
      *error = edit.where + ".aov: the window offers no AOV named \"" + edit.aov + "\"";
      return false;
    }
    hosttest::ScriptPopupAnswer(entry);
    hosttest::ClickCustomGui(*window_, kAovSelector);
    return true;
  }

  // The id of the menu entry showing that text (its flags such as "&c&" aside), sub-menus
  // included; 0 when there is none.
  static Int32 MenuEntry(const BaseContainer& menu, const std::string& text) {
    for (Int i = 0; i < menu.GetCount(); ++i) {
      const Int32 id = menu.GetIndexId(i);
      const GeData* data = menu.GetIndexData(i);
      if (!data) continue;
      if (data->GetType() == DA_CONTAINER) {
        if (const Int32 below = MenuEntry(*data->GetContainer(), text)) return below;
      } else if (id > 1 && data->GetType() == DA_STRING) {
        std::string shown = data->GetString().GetUtf8();
        const std::size_t flags = shown.find('&');
        if (flags != std::string::npos) shown.erase(flags);
        if (shown == text) return id;
      }
    }
    return 0;
  }

  // The window's picture as the screen shows it, saved in the format of the file's suffix.
  bool SavePicture(long number) {
    hosttest::RedrawUserArea(*area_);
    std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
    if (!picture || picture->Init(width_, height_, 24) != IMAGERESULT_OK) {
      ApplicationOutput("host: out of memory for the window's picture");
      return false;
    }
    for (Int32 y = 0; y < height_; ++y) {
      for (Int32 x = 0; x < width_; ++x) {
        Int32 r = 0, g = 0, b = 0;
        hosttest::UserAreaPixel(*area_, x, y, r, g, b);
        picture->SetPixel(x, y, r, g, b);
      }
    }
    const std::string file = FrameFile(image_, number, !edits_.Edits().empty());
    if (!SavePictureFile(*picture, file, SAVEBIT_NONE)) return false;
    ApplicationOutput("host: interactive render picture @ saved to @", static_cast<Int32>(number), file);
    return SaveViewPicture(number);
  }

  // With the document's view open (-view), the view as the screen shows it beside the
  // window's picture: "<name>_view" numbered alike, as last drawn (by DrawViews or the main
  // loop's redraw after a change), not drawn anew for the picture.
  bool SaveViewPicture(long number) {
    BaseDraw* view = doc_->GetActiveBaseDraw();
    if (!view || !view->IsViewOpen(doc_)) return true;
    const hostapp::ViewPicture shown = hostapp::ViewPictureOf(view);
    std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
    if (!picture || shown.width <= 0 || shown.height <= 0 ||
        picture->Init(shown.width, shown.height, 24) != IMAGERESULT_OK) {
      ApplicationOutput("host: the view has no picture to save");
      return false;
    }
    for (Int32 y = 0; y < shown.height; ++y)
      for (Int32 x = 0; x < shown.width; ++x) {
        const std::uint8_t* p = &shown.rgb[(static_cast<std::size_t>(y) * shown.width + x) * 3];
        picture->SetPixel(x, y, p[0], p[1], p[2]);
      }
    const std::size_t slash = image_.find_last_of('/');
    const std::size_t dot = image_.find_last_of('.');
    const bool suffixed = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string viewImage = suffixed ? image_.substr(0, dot) + "_view" + image_.substr(dot) : image_ + "_view";
    const std::string file = FrameFile(viewImage, number, !edits_.Edits().empty());
    if (!SavePictureFile(*picture, file, SAVEBIT_NONE)) return false;
    ApplicationOutput("host: view picture @ saved to @", static_cast<Int32>(number), file);
    return true;
  }

  BaseDocument* doc_;
  const hostapp::DocumentEditsFile& edits_;
  std::string image_;
  GeDialog* window_ = nullptr;
  GeUserArea* area_ = nullptr;
  Int32 width_ = 0;
  Int32 height_ = 0;
  bool started_ = false;
};

}  // namespace

bool RunIprSession(BaseDocument* doc, const std::string& editsFile, const std::string& image) {
  hostapp::DocumentEditsFile edits;
  std::string error;
  if (!editsFile.empty() && !edits.Load(editsFile, &error)) {
    ApplicationOutput("host: bad edits file \"@\": @", editsFile, error);
    return false;
  }
  if (image.empty()) {
    ApplicationOutput("host: -ipr needs -oimage OUT for its pictures");
    return false;
  }
  return IprSession(doc, edits, image).Run();
}
