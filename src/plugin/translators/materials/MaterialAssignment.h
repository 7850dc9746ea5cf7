// A shape's shaders: the main shader and one entry per polygon-selection name, in the order of
// the renderer's "shader" array (entry k is element k; element 0 is the main shader), with
// their displacement and the material lists they came from (kept for the dirty tests). The
// geometry base's shading fills it; the polygon mesh reads the selection entries to give
// every polygon its shader index.
#pragma once
#include <string>
#include <vector>

class AbstractTranslator;
class BaseList2D;
class BaseObject;

struct SelectionShading {
  std::string name;                          // polygon-selection tag name the entry applies to
  AbstractTranslator* shader = nullptr;      // not owned; null when the selection has no own material
  AbstractTranslator* displacement = nullptr;  // not owned
  bool hasRecord = true;                     // false for a placeholder entry that matches nothing
};

struct MaterialAssignment {
  AbstractTranslator* shader = nullptr;        // not owned; null without a usable material
  AbstractTranslator* displacement = nullptr;  // not owned; polygon meshes only
  std::vector<SelectionShading> selections;
  // Host materials of the texture tags: without restriction, restricted to a selection, and
  // those of either kind with a displacement.
  std::vector<BaseList2D*> unrestrictedMaterials;
  std::vector<BaseList2D*> restrictedMaterials;
  std::vector<BaseList2D*> displacementMaterials;
  BaseObject* sourceObject = nullptr;  // the object whose texture tags gave the assignment

  // Selection entries, plus one for a main shader.
  size_t GetShaderCount() const { return selections.size() + (shader ? 1 : 0); }
  size_t GetDisplacementCount() const {
    size_t count = displacement ? 1 : 0;
    for (const SelectionShading& entry : selections) count += entry.displacement ? 1 : 0;
    return count;
  }
  bool HasAnyShader() const {
    if (shader) return true;
    for (const SelectionShading& entry : selections)
      if (entry.shader) return true;
    return false;
  }
  void ClearSelections() { selections.clear(); }
  void Clear() { *this = MaterialAssignment(); }
};
