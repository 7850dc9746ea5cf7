// Renderer parameters written and read through their descriptors' widgets: colour-space
// names, checkboxes, comboboxes, visibility bits, and the hash that stands for a string
// choice.
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include "c4d_types.h"
#include "ox/ox.h"

class BaseContainer;
class C4DOxParam;
class RenderContext;

// The text, with colour-space keywords resolved unless the widget takes names as they are.
void SetColorSpaceString(OtNode* node, const C4DOxParam* param, const std::string& value, RenderContext* context);
// 0 or 1 into a numeric parameter; other types are warned about and left alone.
void SetCheckboxValue(OtNode* node, const C4DOxParam* param, bool value);
bool GetCheckboxValue(const OtNode* node, const C4DOxParam* param);
// Integer parameters as read; a string parameter gives the name hash of its text (5381
// for an empty text, 0 for a null one).
Int32 GetIntegerValue(const OtNode* node, const C4DOxParam* param);
// The host's "no choice" value becomes -1; string parameters take the choice's text.
void SetComboboxValue(OtNode* node, const C4DOxParam* param, Int32 value);
// The eight bits of a renderer visibility byte into the host entries the descriptor names.
void ImportVisibilityBits(BaseContainer* container, const C4DOxParam* param, uint8_t visibility);
// The folder part of path without tail, when not empty, into the set.
void RecordStrippedPath(const std::string& path, const std::string& tail, std::set<std::string>& paths);
