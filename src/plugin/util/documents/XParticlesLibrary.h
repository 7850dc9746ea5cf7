// The function table the X-Particles plug-in installs as host library 1029633, as far as the
// renderer reads it: the installed version.
#pragma once
#include "c4d_general.h"
#include "plugin/util/ids/HostElementIds.h"

struct XParticlesLibrary {
  C4DLibrary header;  // version and size, written by the host
  const char* (*GetVersion)() = nullptr;  // "<major>.<minor>…"
};

// The installed major version: the version string up to its first '.' (all of it without
// one) read as a number; 0 without X-Particles.
Int32 XParticlesMajorVersion();
