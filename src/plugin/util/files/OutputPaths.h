// Paths of files the system writes, project-relative paths, and the texture-picking
// action. The path operations are members of PathResolver (PathResolver.h).
#pragma once

#include "c4d.h"

// Lets the user pick an image and keeps it inside the project: a file inside the project's
// folders comes back relative; any other file is, when the user agrees, copied into the
// project's "tex" folder under a free name. The chosen file itself comes back when the user
// declines or the copy fails; an empty file name when the user cancels.
Filename SelectTextureFile(BaseDocument* document);
