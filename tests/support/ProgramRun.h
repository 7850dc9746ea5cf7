// Runs a program with an argument vector (no shell) and collects its standard output.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
  int status = -1;                 // exit status; -1 when the program could not run or was killed
  std::vector<std::string> lines;  // standard output, line by line
};

// folder: the program's current folder (empty: this process's). environment: changes to this
// process's environment for the program, "NAME=value" to set a variable, "NAME" to drop it.
// Unless they or the test (for a while, ScopedEnvironment) name a TMPDIR, the run gets a fresh
// one of its own, removed after it; unless they name a TAMRIK_HOST_FOLDER, the `host` program's
// folder root and preferences lie below the run's TMPDIR, so no run reads what another wrote
// there and none writes into the user's own configuration folder.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder = std::string(), const std::vector<std::string>& environment = {});

// Runs the `host` program of this build.
ProgramRun RunHost(const std::vector<std::string>& args, const std::string& folder = std::string(),
                   const std::vector<std::string>& environment = {});

}  // namespace testsupport
