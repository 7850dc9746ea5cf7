#pragma once
// Make-tx: the core converts image files into tiled, mip-mapped .tx textures with its image
// tool, several at once on its own workers (one per processor core).
//
// The option text is split into arguments by these rules: blanks (space, tab, line breaks)
// separate arguments; a double quote opens a quoted part that runs to the next unescaped
// double quote and may hold blanks; inside a quoted part a backslash makes the next double
// quote or backslash literal (any other backslash stays as it is); the quotes themselves are
// not part of the argument. A quoted part that is never closed makes the text invalid: the
// job then fails without running the tool. Every run is given "--threads 1" and the core's
// colour configuration, and records its source's file name and the option text in the .tx
// file (read back by OxTextureGetTxSourceFileName and OxTextureTxFileNeedsUpdate). Without
// "-o" in the options the output is OxTextureGetTxFileName of the source and the two spaces
// of "--colorconvert" (none: the source with the suffix "tx").
#pragma GCC visibility push(default)
#include "ox/types.h"

// Statuses of a submitted job.
constexpr int OX_MAKETX_PENDING = 0;  // waiting or running
constexpr int OX_MAKETX_FAILED = 1;
constexpr int OX_MAKETX_MADE = 2;     // the .tx file was written
constexpr int OX_MAKETX_KEPT = 3;     // "-u": the .tx file was current and kept

// Submits a job; it starts on the next free worker. The colour configuration of the run is
// the one the universe's colour manager (options "color_manager") reads; without a universe
// or a colour manager it is the shipped one. A submission after a wait that answered 0, or
// after an abort, starts a new batch.
void OxMakeTx(const char* source, const char* options, const OtUniverse* universe);
// Waits until a job of the batch ends, at most a quarter second (at once when none is
// running), and answers how many still run. statuses and sources point at the batch's status and source of every submitted
// job in submission order (count: submitted); they stay valid until the next submission.
unsigned OxMakeTxWaitJob(const int*& statuses, const char* const*& sources, unsigned& submitted);
// Aborts the batch: jobs not yet started fail without running; running tools are killed and
// their partial output removed. Hands out the batch like OxMakeTxWaitJob.
void OxMakeTxAbort(const int*& statuses, const char* const*& sources, unsigned& submitted);
#pragma GCC visibility pop
