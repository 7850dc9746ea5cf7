// The plug-in's renderer-channel lines written while a render makes its translators, before
// the render's session begins and its log listens (the translators are made first, so that
// the session's settings can come from the scene). They are kept in order and written again
// once the session runs, so that they land in the render's log (console and file) like the
// lines after them; a render that never begins its session writes them on the console. While
// a core session runs already its log takes the lines as they come, and nothing is kept.
//
// Lines may come from any thread; HandToSession and the destructor run on the render's thread.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "ox/types.h"

class HeldRendererLines {
 public:
  HeldRendererLines();
  ~HeldRendererLines();
  HeldRendererLines(const HeldRendererLines&) = delete;
  HeldRendererLines& operator=(const HeldRendererLines&) = delete;

  // Stops keeping lines and writes the kept ones through the renderer channel again.
  void HandToSession();

 private:
  struct Line {
    int severity = 0;
    std::string text;  // without the plug-in's prefix
  };
  // Writes the kept lines through the renderer channel, or else the console.
  void Write(bool toSession);
  static void Keep(int mask, int severity, const char* text, OtParamValueMap* metadata, void* user);
  std::vector<Line> Take();

  unsigned callback_ = 0;
  std::mutex mutex_;
  std::vector<Line> lines_;
};
