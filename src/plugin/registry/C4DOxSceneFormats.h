// The scene-file formats the renderer core reads or writes, with their file extensions.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "c4d.h"

struct SceneFormatInfo {
  Int32 id = 0;
  std::string name;
  std::vector<std::string> extensions;  // with their leading "."
  bool canRead = false;
  bool canWrite = false;

  // True when the extension (with or without its leading ".") is one of the format's.
  bool MatchesExtension(const char* extension) const;
};

class C4DOxSceneFormats {
public:
  static C4DOxSceneFormats* GetInstance(bool build);

  C4DOxSceneFormats() = default;
  virtual ~C4DOxSceneFormats();
  C4DOxSceneFormats(const C4DOxSceneFormats&) = delete;
  C4DOxSceneFormats& operator=(const C4DOxSceneFormats&) = delete;

  virtual void Build();

  SceneFormatInfo* Get(Int32 id);
  SceneFormatInfo* FindByExtension(const char* extension) const;
  // The first format whose name in ASCII upper case equals the text.
  SceneFormatInfo* FindByUpperCaseName(const char* text) const;
  // Copies of the formats, in id order.
  std::vector<SceneFormatInfo> List() const;
  bool IsBuilt() const;
  void Clear();

private:
  mutable std::recursive_mutex _mutex;
  bool _built = false;
  std::map<Int32, std::unique_ptr<SceneFormatInfo>> _formats;
  // Records a later format of the same name replaced within a build; they go with the registry.
  std::vector<std::unique_ptr<SceneFormatInfo>> _replaced;
};
