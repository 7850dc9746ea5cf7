#include "plugin/procedural/ProceduralCache.h"

#include "plugin/util/OxSceneFiles.h"

float ProceduralCache::GetMetersPerUnit(const std::string& path) {
  if (path.empty()) return 0.0f;
  std::lock_guard lock(_unitsMutex);
  auto it = _unitsByPath.find(path);
  if (it != _unitsByPath.end()) return it->second;
  float value = 1.0f;
  if (ReadSceneUnitsInMeters(path, value, false)) _unitsByPath[path] = value;
  return value;
}

void ProceduralCache::Clear() {
  std::lock_guard lock(_unitsMutex);
  _unitsByPath.clear();
}

ProceduralCache& GetProceduralCache() {
  static ProceduralCache cache;
  return cache;
}

float GetSceneMetersPerUnitCached(const std::string& path) { return GetProceduralCache().GetMetersPerUnit(path); }
