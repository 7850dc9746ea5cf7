// The host's critical output: where code reports a broken assumption (a failed assertion),
// one line each, beside the diagnostic output (maxon::Error::DiagOutput). The host program
// prints it on standard error; tests read it with hosttest::DiagnosticLines.
#pragma once
#pragma GCC visibility push(default)

namespace maxon {

void CriticalOutput(const char* text);

}  // namespace maxon
#pragma GCC visibility pop
