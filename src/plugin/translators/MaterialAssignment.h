// A shape's shaders: the main shader and one entry per polygon selection that texture tags
// name, in the order of the renderer's "shader" array (entry k is element k; element 0 is the
// main shader). The shading layer fills it; the polygon mesh reads the selection entries to
// give every polygon its shader index.
#pragma once
#include <string>
#include <vector>

class AbstractTranslator;

struct SelectionShading {
  std::string name;                        // polygon-selection tag name the entry applies to
  AbstractTranslator* shader = nullptr;    // not owned; null when the entry has no material
  bool hasRecord = true;                   // false for a placeholder entry that matches nothing
};

struct MaterialAssignment {
  AbstractTranslator* mainShader = nullptr;  // not owned
  AbstractTranslator* displacement = nullptr;  // not owned
  std::vector<SelectionShading> selections;
};
