// Renderer scene files (.osc, .osc.gz): writing, loading and the scene units they carry.
#pragma once
#include <string>

#include "ox/ox.h"

// Writes the universe to an OSC file (".osc" appended unless the name ends in ".osc" or
// ".osc.gz"); 0 on success or for an empty path, -1 when the core fails.
int WriteSceneFile(const OtUniverse* universe, const char* path, int mask, bool openProcedurals, bool binary);
// Loads an OSC file into the universe; 0 on success or for an empty path, -1 on failure,
// with the core's own error messages of the load in `error` when one is given.
int LoadSceneFile(OtUniverse* universe, const char* path, int mask, std::string* error = nullptr);
// Scene units stored in an OSC file's metadata; value is 1.0 unless one was read.
bool ReadSceneUnitsInMeters(const std::string& path, float& value, bool allowHostKey);
float GetMetersPerUnit(const OtUniverse* universe);
