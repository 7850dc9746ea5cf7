#pragma once
// Test-only controls of the core's scene writer: failure injection and the write options
// each OxSceneWrite call was given. OxTestingReset forgets both. The plug-in never includes
// this header.
#pragma GCC visibility push(default)
#include <string>
#include <vector>

// The next `count` calls of OxSceneWrite fail (with an error message) without writing; they
// are recorded all the same.
void OxTestingFailNextSceneWrites(int count);
// Every OxSceneWrite call since the last reset, with the write options it was given
// ("mask", "binary", "open_procs", "frame", "append"; absent ones read as 0 / false) and
// whether the file was written.
struct OxTestingSceneWrite {
  std::string path;
  int mask = 0;
  bool binary = false;
  bool openProcs = false;
  float frame = 0.0f;
  bool append = false;
  bool written = false;
};
std::vector<OxTestingSceneWrite> OxTestingSceneWrites();
#pragma GCC visibility pop
