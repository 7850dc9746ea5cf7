// Animation tracks as renderer key arrays: a "constant ARRAY FLOAT" user parameter with ten
// values per animation key (times, value, tangents, interpolation and three key modes), one
// motion key per animation key, at most 255.
#pragma once
#include "c4d.h"
#include "ox/ox.h"

inline constexpr Int32 kTrackKeyValues = 10;
inline constexpr Int32 kMaxTrackKeys = 255;

// Writes the keys of the object's track of that parameter onto the node.
void ExportTrackKeys(BaseObject* object, const DescID& track, OtNode* node, const char* name);
// Rebuilds that track of the object from the node's array.
void ImportTrackKeys(BaseObject* object, const DescID& track, OtNode* node, const char* name);
// The nine position, rotation and scale tracks of a transform target, both ways.
void ExportTargetTracks(BaseObject* target, OtNode* node);
void ImportTargetTracks(BaseObject* target, OtNode* node);
