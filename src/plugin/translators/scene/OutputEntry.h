// One line of the options node's "outputs": which AOV, of which type, through which pixel
// filter, into which driver, optionally for which camera and into which layer.
#pragma once
#include <string>

#include "c4d_types.h"
#include "ox/ox.h"

struct OutputEntry {
  OutputEntry(std::string label, std::string aovName, std::string layerName = std::string())
      : label(std::move(label)), aovName(std::move(aovName)), layerName(std::move(layerName)) {}

  std::string label;       // the AOV as the user names it; names driver clones and their files
  std::string aovName;     // the renderer's AOV name, the line's first word
  Int32 type = OX_TYPE_RGBA;
  std::string driver;
  std::string filter;
  std::string lightPathExpression;
  std::string expressionAov;  // the AOV the expression defines, when not aovName (a light group's output of it)
  std::string layerName;
  std::string camera;

  // "[camera ]aov type filter driver[ layer]"
  std::string Line() const {
    std::string line = camera.empty() ? std::string() : camera + " ";
    line += aovName + " " + OxParamGetTypeName(static_cast<uint8_t>(type)) + " " + filter + " " + driver;
    if (!layerName.empty()) line += " " + layerName;
    return line;
  }
};
