// The node list of the shader network editor: the renderer's shaders under "ostrel shaders"
// by their menu paths, the host shaders the renderer takes over, the material reference
// node and the material presets (built-in and user). Only "ostrel shaders" starts open;
// category colours are the preference colours of the shaders' menu paths.
#pragma once
#include <deque>
#include <string>

#include "plugin/dialog/OstrelNodeTreeGui.h"

class OstrelShaderTreeGui : public OstrelNodeTreeGui {
public:
  Bool IsCategoryOpen(const std::string& path) const override;
  const BaseContainer* GetCategoryColors() const override;
  void FillEntries(std::vector<NodeTreeEntry*>& entries) override;

  // The short code of a classification bit set: "?" for none, else one letter per
  // surface, environment, atmosphere, light filter, displacement, texture, volume bit.
  static std::string ClassificationLetters(Int32 classification);

private:
  // The preset entries' stored values (an entry's extra points at one). The previous fill's
  // stay until the next, because the tree frees its old entries after the new fill.
  std::deque<String> _presetValues;
  std::deque<String> _previousPresetValues;
};
