// Host-internal console helpers.
#pragma once
#include <string_view>

namespace host_console {
// A notice of the host itself (a message box text, say): printed when the console is
// echoed (the `host` program), not kept as a console line.
void Notice(std::string_view text);
// One line of the diagnostic output.
void WriteDiagnostic(std::string_view line);
}  // namespace host_console
