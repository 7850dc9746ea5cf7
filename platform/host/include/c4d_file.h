// Files and folders on the local file system, named by host file names.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_string.h"
#include "c4d_types.h"

// True when a file (isDirectory false) or a folder (true) of that name exists.
Bool GeFExist(const Filename& name, Bool isDirectory = false);
// Deletes a file, or with GE_FKILL_DIRECTORY a folder (with GE_FKILL_RECURSIVE also what it
// holds); true when it is gone.
constexpr Int32 GE_FKILL_DIRECTORY = 1;
constexpr Int32 GE_FKILL_RECURSIVE = 2;
constexpr Int32 GE_FKILL_FORCE = 4;
Bool GeFKill(const Filename& name, Int32 flags = 0);
// Creates the folder together with its missing parent folders; true when it exists after.
Bool GeFCreateDirRec(const Filename& name);
// Copies a file; an existing destination is replaced. False when the copy failed.
Bool GeFCopyFile(const Filename& source, const Filename& destination, Int32 flags);
// Searches the folder and its sub-folders for a file whose file part is that of `name`: a
// folder's own files first, then its sub-folders, each in name order. True with the file's
// path in `found`; false, with `found` emptied, when there is none.
Bool GeSearchFile(const Filename& directory, const Filename& name, Filename* found);
#pragma GCC visibility pop
