// Ctrl-C in a run of the host program: the step under way ends whole (a save writes its file
// to the end, a render stops at its next break test), no later step starts, and the run ends
// with status 130 and one line saying so. A second Ctrl-C ends the program at once.
#pragma once
#include "c4d_thread.h"

// Answers Ctrl-C from now on (and receives it even when the program was started with it blocked).
void AnswerInterruptions();

// Whether Ctrl-C was pressed.
bool Interrupted();

// A render's thread whose break test is Ctrl-C.
struct InterruptibleThread : BaseThread {
  Bool TestBreak() override { return Interrupted(); }
};
