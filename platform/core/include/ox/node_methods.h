#pragma once
// Custom node types: a node entry installed at run time with two tables of entry points,
// the common methods of every node and the methods of a driver. The core calls them:
//
//   Parameters      once, when the type is installed (declare the parameters here)
//   Initialize      when a node of the type is created (or cloned)
//   Update          before a render uses the node
//   Finish          when the node is destroyed (also with its universe or at OxEnd)
//   driver:         Open, then NeedsBucket / PrepareBucket / ProcessBucket / WriteBucket per
//                   bucket (from bucket threads, concurrently), then Close; repeated per pass.
#pragma GCC visibility push(default)
#include "ox/types.h"

struct OtParamList;        // the parameter list of a type being installed
struct OtOutputIterator;   // outputs of a render as a driver sees them
struct OtSampleIterator;   // samples of a bucket (not used by the stand-in's drivers)

struct OxCommonMethods {
  void (*PluginInitialize)(void** plugin_data) = nullptr;
  void (*PluginCleanup)(void* plugin_data) = nullptr;
  void (*Parameters)(OtParamList* params, const OtNodeEntry* entry) = nullptr;
  void (*Initialize)(OtNode* node) = nullptr;
  void (*Update)(OtNode* node) = nullptr;
  void (*Finish)(OtNode* node) = nullptr;
};

struct OxDriverMethods {
  bool (*SupportsPixelType)(const OtNode* node, uint8_t pixel_type) = nullptr;
  // Null-terminated list of file extensions the driver writes, or null.
  const char** (*Extension)() = nullptr;
  void (*Open)(OtNode* node, OtOutputIterator* outputs, OtBBox2 display_window, OtBBox2 data_window,
               int bucket_size) = nullptr;
  bool (*NeedsBucket)(OtNode* node, int x, int y, int width, int height, uint16_t thread_id) = nullptr;
  void (*PrepareBucket)(OtNode* node, int x, int y, int width, int height, uint16_t thread_id) = nullptr;
  void (*ProcessBucket)(OtNode* node, OtOutputIterator* outputs, OtSampleIterator* samples, int x, int y,
                        int width, int height, uint16_t thread_id) = nullptr;
  void (*WriteBucket)(OtNode* node, OtOutputIterator* outputs, OtSampleIterator* samples, int x, int y,
                      int width, int height) = nullptr;
  void (*Close)(OtNode* node, OtOutputIterator* outputs) = nullptr;
};

struct OtNodeMethods {
  const OxCommonMethods* common = nullptr;
  const OxDriverMethods* driver = nullptr;  // only for driver types
};

// Installs a node type until the core ends. `type` is an OX_NODE_* type, `output_type` a
// type code (OX_TYPE_UNDEFINED for none), `filename` the plug-in file or null, `version` the
// core version the type was built against. False when the name is taken or the tables are
// missing.
bool OxNodeEntryInstall(int type, uint8_t output_type, const char* name, const char* filename,
                        const OtNodeMethods* methods, const char* version);
// Removes an installed type; false when no installed type has that name.
bool OxNodeEntryUninstall(const char* name);

// Declaring parameters inside Parameters, in order, with their defaults.
void OxParamListAddByte(OtParamList* params, const char* name, uint8_t value);
void OxParamListAddInt(OtParamList* params, const char* name, int value);
void OxParamListAddUInt(OtParamList* params, const char* name, unsigned value);
void OxParamListAddBool(OtParamList* params, const char* name, bool value);
void OxParamListAddFlt(OtParamList* params, const char* name, float value);
void OxParamListAddRGB(OtParamList* params, const char* name, float r, float g, float b);
void OxParamListAddRGBA(OtParamList* params, const char* name, float r, float g, float b, float a);
void OxParamListAddVec(OtParamList* params, const char* name, float x, float y, float z);
void OxParamListAddVec2(OtParamList* params, const char* name, float x, float y);
void OxParamListAddStr(OtParamList* params, const char* name, const char* value);
void OxParamListAddPtr(OtParamList* params, const char* name, void* value);
void OxParamListAddNode(OtParamList* params, const char* name);
void OxParamListAddMatrix(OtParamList* params, const char* name, const OtMatrix& value);
// The list takes the default array (null: an empty array of `element_type`).
void OxParamListAddArray(OtParamList* params, const char* name, uint8_t element_type, OtArray* value);
// `values` is a null-terminated list of value names.
void OxParamListAddEnum(OtParamList* params, const char* name, int value, const char** values);

// Inside a driver's Initialize: whether the driver takes several outputs at once.
void OxDriverInitialize(OtNode* node, bool supports_multiple_outputs);
bool OxDriverSupportsMultipleOutputs(const OtNode* node);

// Outputs of a render for a driver, in "outputs" order: the output's name (the AOV), its pixel
// type code and, inside ProcessBucket, the bucket's values (width × height values of the
// type, row after row from the top; null outside ProcessBucket). False at the end.
bool OxOutputIteratorGetNext(OtOutputIterator* iter, OtString* output_name, int* pixel_type,
                             const void** bucket_data);
void OxOutputIteratorReset(OtOutputIterator* iter);
#pragma GCC visibility pop
