#pragma once
// Metadata of node entries and their parameters, and metadata stores of scene files.
//
// Entry metadata is keyed by (entry, parameter or empty for the entry itself, key) and
// typed. It comes from the built-in entry table and from metadata files (`.mtd`) in the
// following text format, one statement per line:
//
//     # a comment (also after a statement, outside quotes)
//     node ENTRY                  following keys belong to the entry ENTRY
//     param PARAM                 following keys belong to the parameter PARAM of that entry
//     KEY TYPE VALUE              one metadata item; TYPE is STRING, INT, BOOL or FLOAT
//
// STRING values are written in double quotes (with \" and \\ escapes) or as one bare word;
// BOOL values are true, false, 1 or 0. `node` ends the parameter of the previous entry. A
// metadata file may name entries the core does not know (their metadata is kept for when
// they appear). A malformed line is reported with file and line number and loads nothing;
// the other lines still load.
#pragma GCC visibility push(default)
#include "ox/types.h"

// Each getter answers whether the key exists with a usable type (INT values also read as
// FLOAT); `param` empty asks the entry's own metadata.
bool OxMetaDataGetStr(const OtNodeEntry* entry, OtString param, OtString key, OtString* value);
bool OxMetaDataGetInt(const OtNodeEntry* entry, OtString param, OtString key, int* value);
bool OxMetaDataGetBool(const OtNodeEntry* entry, OtString param, OtString key, bool* value);
bool OxMetaDataGetFlt(const OtNodeEntry* entry, OtString param, OtString key, float* value);
// Loads a metadata file. False when the file cannot be read or has a malformed line.
bool OxMetaDataLoadFile(const char* path);

// Key/value store written into and read from scene files.
OtMetadataStore* OxMetadataStore();
void OxMetadataStoreDestroy(OtMetadataStore* store);
void OxMetadataStoreSetStr(OtMetadataStore* store, OtString key, OtString value);
void OxMetadataStoreSetInt(OtMetadataStore* store, OtString key, int value);
void OxMetadataStoreSetFlt(OtMetadataStore* store, OtString key, float value);
void OxMetadataStoreSetBool(OtMetadataStore* store, OtString key, bool value);
bool OxMetadataStoreGetStr(const OtMetadataStore* store, OtString key, OtString* value);
bool OxMetadataStoreGetInt(const OtMetadataStore* store, OtString key, int* value);
bool OxMetadataStoreGetFlt(const OtMetadataStore* store, OtString key, float* value);
bool OxMetadataStoreGetBool(const OtMetadataStore* store, OtString key, bool* value);
// Fills the store from the metadata lines of a scene file; false when it cannot be read.
bool OxMetadataStoreLoadFromOSC(OtMetadataStore* store, const char* path);
#pragma GCC visibility pop
