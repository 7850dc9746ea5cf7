// A test double of the TurbulenceFD plug-in: its container object type (bare) and its host
// library, installed through InstallLibrary as the plug-in would, answering from data the test
// sets per container. Entries can be nulled, the table cut short and the version changed;
// calls are counted. Install / Uninstall per test (Uninstall also forgets the data).
#pragma once
#include <map>
#include <string>

#include "c4d.h"
#include "plugin/translators/volumes/TFDLibrary.h"

namespace tfd_double {

struct ContainerData {
  Matrix voxelTransform;
  Vector boundsMin, boundsMax;  // world space
  std::string cacheFolder;
  Int32 cacheFrame = 0;
  // Scalars copied into the record the translator hands over; texts assigned by index
  // 0..9 (only those set are assigned).
  double fps = 24.0;
  double cameraStepSize = 0.5;
  float smokeThickness = 1.0f;
  float clearSmokeIfAbove = 1.0f;
  double objectToWorldScale = 1.0;
  std::map<int, std::string> texts;
};

struct Calls {
  int transform = 0, cachePath = 0, settings = 0, cacheFrame = 0;
};

// Registers the container type (once per process) and installs the table with that version.
void Install(Int32 version = TFDLibrary::kInterfaceVersion);
// Removes the library and forgets the container data.
void Uninstall();
// A container object in the document with its data.
BaseObject* AddContainer(BaseDocument* doc, const char* name, const ContainerData& data);
ContainerData& Data(BaseObject* container);
// Clears the entry at that byte offset of the installed table.
void NullEntry(std::size_t offset);
// Makes the table report a size that ends before that offset.
void CutTableAt(std::size_t offset);
const Calls& CallCounts();

}  // namespace tfd_double
