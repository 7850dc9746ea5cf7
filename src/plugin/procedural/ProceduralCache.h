// What the procedural objects learn about their scene files, kept process-wide so that
// objects showing the same file share it. Here: the length unit of each file, read once
// from the file's metadata. Emptied by the scene hook on document changes and by the scene
// exporter. Thread-safe: the host may ask from its drawing and evaluation threads.
#pragma once
#include <map>
#include <mutex>
#include <string>

class ProceduralCache {
public:
  // Metres per unit of a scene file: the stored value, else read from the file's metadata
  // and stored; 1.0 (not stored) when the file gives none, 0 for an empty path.
  float GetMetersPerUnit(const std::string& path);
  void Clear();

private:
  std::mutex _unitsMutex;
  std::map<std::string, float> _unitsByPath;
};

ProceduralCache& GetProceduralCache();
// The procedural translator's entry: GetMetersPerUnit of the process-wide cache.
float GetSceneMetersPerUnitCached(const std::string& path);
