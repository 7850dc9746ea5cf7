// Application state of the host: version, process kind, timer and command line.
#include <chrono>
#include <map>
#include <mutex>

#include "c4d_general.h"
#include "c4d_plugin.h"
#include "host_testing_app.h"
#include "hostapp/host.h"

namespace {

struct Application {
  Int32 version = C4D_MINIMUM_HOST_VERSION;  // the oldest host a plug-in of this SDK runs in
  Int32 versionType = VERSIONTYPE_INTERACTIVE;
  // Set when TheApplication() first runs, so the timer counts from the first use of this state,
  // not from process start.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::vector<std::string> args;
  // Points into the strings of args, so both have to be replaced together.
  std::vector<const char*> argPointers;
  std::map<Int32, Int32> systemAnswers;  // set by tests
};

Application& TheApplication() {
  static Application application;
  return application;
}

}  // namespace

Int32 GetC4DVersion() { return TheApplication().version; }
Int32 GeGetVersionType() { return TheApplication().versionType; }
Int32 GeGetCurrentOS() { return OPERATINGSYSTEM_UNIX; }

// An unset code answers 0. The lookup uses find, so asking never adds an entry.
Int32 GeQuerySystem(Int32 code) {
  const std::map<Int32, Int32>& answers = TheApplication().systemAnswers;
  const auto it = answers.find(code);
  return it == answers.end() ? 0 : it->second;
}

// The steady clock keeps the result from jumping when the system time is changed.
Float64 GeGetMilliSeconds() {
  const auto elapsed = std::chrono::steady_clock::now() - TheApplication().started;
  return std::chrono::duration<Float64, std::milli>(elapsed).count();
}

// Drops the fraction: 1234.9 ms becomes 1234.
Int32 GeGetTimer() { return static_cast<Int32>(GeGetMilliSeconds()); }

// Without arguments it returns false and leaves args untouched. The pointers handed out stay valid
// until the next SetCommandLineArgs, and no null pointer follows the last one, so readers must go
// by argc.
Bool GetCommandLineArgs(C4DCommandLineArgs& args) {
  const Application& application = TheApplication();
  if (application.argPointers.empty()) return false;
  args.argc = static_cast<Int32>(application.argPointers.size());
  args.argv = application.argPointers.data();
  return true;
}

namespace hostapp {

void SetCommandLineArgs(std::vector<std::string> args) {
  Application& application = TheApplication();
  application.args = std::move(args);
  // The old pointers refer to strings just replaced. The new ones are taken only after the move,
  // once the strings have their final place.
  application.argPointers.clear();
  for (const std::string& arg : application.args) application.argPointers.push_back(arg.c_str());
}

const std::vector<std::string>& CommandLineArgs() { return TheApplication().args; }

void SetVersionType(Int32 type) { TheApplication().versionType = type; }

}  // namespace hostapp

namespace hosttest {

void SetVersion(Int32 version) { TheApplication().version = version; }
void SetVersionType(Int32 type) { TheApplication().versionType = type; }

void SetSystemQueryAnswer(Int32 code, Int32 answer) {
  // Storing 0 and having no entry read the same in GeQuerySystem, so 0 simply removes the entry.
  std::map<Int32, Int32>& answers = TheApplication().systemAnswers;
  if (answer == 0)
    answers.erase(code);
  else
    answers[code] = answer;
}

}  // namespace hosttest
