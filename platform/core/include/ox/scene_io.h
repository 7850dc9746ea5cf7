#pragma once
// Scene files: `.osc` (text) and `.osc.gz` (the same, gzip-compressed).
//
// Format: a first line "### osc 1", then optional metadata lines `metadata KEY TYPE VALUE`
// (the metadata store), then one block per node:
//
//     ENTRY
//     {
//      name "/node"
//      xres 640                              one line per parameter that was set
//      outputs ARRAY 1 1 STRING "RGBA RGBA gaussian_filter /drv"
//      matrix ARRAY 1 2 MATRIX 1 0 0 0 ...   arrays: element count, key count, type, values
//      declare user_id "constant INT"        user parameter, then its value line
//      user_id 4
//      shader "/mat"                         node parameters name the node ("@N": the N-th block, from 0)
//      link "base_color.r" "/tex" "g"        input, source node, source output
//      disabled true
//     }
//
// Values are written as in the metadata format: numbers, true/false, quoted strings.
// Pointer parameters are not written. Load options (param value map): INT "mask" (node
// types to load, default all); write options: INT "mask" (node types to write).
#pragma GCC visibility push(default)
#include "ox/types.h"

bool OxSceneWrite(const OtUniverse* universe, const char* filename, const OtParamValueMap* params,
                  const OtMetadataStore* metadata);
// Loads the nodes of a file into the universe (null: the default universe); the options
// block sets the universe's options node. False, with an error message, when the file
// cannot be read or is malformed (nodes before the fault stay).
bool OxSceneLoad(OtUniverse* universe, const char* filename, const OtParamValueMap* params);

// Scene formats the core reads and writes.
struct OtSceneFormatIterator;
struct OtSceneFormatData;
OtSceneFormatIterator* OxSceneFormatIterator();
const OtSceneFormatData* OxSceneFormatIteratorGetNext(OtSceneFormatIterator* iter);
bool OxSceneFormatIteratorFinished(const OtSceneFormatIterator* iter);
void OxSceneFormatIteratorDestroy(OtSceneFormatIterator* iter);
const char* OxSceneFormatGetName(const OtSceneFormatData* format);
const char* OxSceneFormatGetDescription(const OtSceneFormatData* format);
// The format's file extensions in the core's order (".osc", ".osc.gz"), through a string
// iterator that the caller destroys; an empty iterator for a null format.
struct OtStringIterator;
OtStringIterator* OxSceneFormatGetExtensionIterator(const OtSceneFormatData* format);
// The next string (null once finished); the text stays valid while the core runs.
const char* OxStringIteratorGetNext(OtStringIterator* iter);
bool OxStringIteratorFinished(const OtStringIterator* iter);
void OxStringIteratorDestroy(OtStringIterator* iter);
bool OxSceneFormatSupportsReading(const OtSceneFormatData* format);
bool OxSceneFormatSupportsWriting(const OtSceneFormatData* format);
#pragma GCC visibility pop
