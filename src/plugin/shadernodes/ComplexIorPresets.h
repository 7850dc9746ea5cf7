// Named presets of the "complex_ior" shader: the eleven built-in metals, then the user's own
// presets, one small text file each ("<name>.preset") in the plug-in's user data folder
// under presets/complex_ior. One list per process, rebuilt whole after every save and
// delete; main thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"

struct ComplexIorPreset {
  Int32 id = 0;  // name hash of the name
  std::string name;
  Vector n;
  Vector k;
  Int32 mode = 0;
  bool user = false;
};

class ComplexIorPresets {
public:
  // The built-ins and the files of the preset folder, sorted by path.
  void Load();
  // The first preset of the id in list order: a user preset named like a built-in is never
  // found.
  const ComplexIorPreset* Find(Int32 id) const;
  const std::vector<ComplexIorPreset>& GetPresets() const { return presets; }

private:
  std::vector<ComplexIorPreset> presets;
};

// The process-wide list, loaded on first use.
ComplexIorPresets& GetComplexIorPresets();
Filename GetComplexIorPresetFolder();
// The preset's file: the folder, the name and ".preset" appended (gold.v2 -> gold.v2.preset).
std::string ComplexIorPresetPath(const std::string& name);
// A name that can only name a file directly in the preset folder: no separators, no "..",
// no leading ".", no control characters, and a path the host can hold.
bool IsValidComplexIorPresetName(const std::string& name);
// Writes (replacing) the preset's file and reloads the list; a name that is no valid file
// name is refused with a warning and nothing is written. True for a null preset.
bool SaveComplexIorPreset(ComplexIorPresets& list, const ComplexIorPreset* preset);
// Deletes the preset's file (a missing file is no failure) and reloads the list.
bool DeleteComplexIorPreset(ComplexIorPresets& list, const ComplexIorPreset* preset);

// Reads one preset file's text; false when its header is missing (the values are then
// untouched). Numbers are read in the C locale.
bool ParseComplexIorPreset(const std::string& text, ComplexIorPreset& preset);
// The file text of a preset, numbers in the C locale with six decimals.
std::string FormatComplexIorPreset(const ComplexIorPreset& preset);
