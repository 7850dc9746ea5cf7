// Drags that start in a user area, and the drag types of the host beyond element arrays.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_basecontainer.h"
#include "c4d_gedialog.h"

class GeUserArea;

constexpr Int32 DRAGTYPE_FILES = 202;                  // a Filename
constexpr Int32 DRAGTYPE_FILE_REFERENCES = 200001016;  // a list of file references

// Starts a drag of data of a type from the area, for the mouse input message that began
// it; the host takes what it needs before the call returns (for DRAGTYPE_ATOMARRAY the
// elements of the AtomArray). False without data.
Bool HandleMouseDrag(GeUserArea& area, const BaseContainer& msg, Int32 type, void* data, Int32 flags);
#pragma GCC visibility pop
