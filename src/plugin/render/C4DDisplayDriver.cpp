/*
 * Defines the display driver's node type as tables of callbacks: the parameters with their
 * defaults, the pixel types it accepts and the functions for the bucket stages.
 * DisplayDriverNodeMethods ties the common and the driver table together and is the only name
 * visible outside; the functions themselves stay local to the anonymous namespace.
 */
#include "plugin/render/C4DDisplayDriver.h"

namespace {

// The defaults hold until a node sets its own values; render_data_ptr starts as null, so a reader
// must allow for that.
void DeclareParameters(OtParamList* params, const OtNodeEntry*) {
  OxParamListAddUInt(params, "render_mode", 0);
  OxParamListAddBool(params, "c4d_color_transform", false);
  OxParamListAddBool(params, "ostrel_color_transform", false);
  OxParamListAddStr(params, "color_space", "linear");
  OxParamListAddBool(params, "render_to_buffer", false);
  OxParamListAddStr(params, "aov_postfix", "");
  OxParamListAddPtr(params, "render_data_ptr", nullptr);
}

void Initialize(OtNode* node) { OxDriverInitialize(node, true); }

// Types not listed here are refused.
bool SupportsPixelType(const OtNode*, uint8_t type) {
  switch (type) {
    case OX_TYPE_INT:
    case OX_TYPE_UINT:
    case OX_TYPE_FLOAT:
    case OX_TYPE_RGB:
    case OX_TYPE_RGBA:
    case OX_TYPE_VECTOR:
    case OX_TYPE_VECTOR2: return true;
    default: return false;
  }
}

const char** NoExtension() { return nullptr; }

// Until the bucket routing to host bitmaps is in place, the driver accepts every bucket
// and keeps nothing, as it does for the render kinds that draw nothing.
void Open(OtNode*, OtOutputIterator*, OtBBox2, OtBBox2, int) {}
bool NeedsBucket(OtNode*, int, int, int, int, uint16_t) { return true; }
void PrepareBucket(OtNode*, int, int, int, int, uint16_t) {}
void ProcessBucket(OtNode*, OtOutputIterator*, OtSampleIterator*, int, int, int, int, uint16_t) {}
void WriteBucket(OtNode*, OtOutputIterator*, OtSampleIterator*, int, int, int, int) {}
void Close(OtNode*, OtOutputIterator*) {}

const OxCommonMethods kCommonMethods = {nullptr, nullptr, DeclareParameters, Initialize, nullptr, nullptr};
// Entries are matched by position, so their order must follow the fields of OxDriverMethods.
const OxDriverMethods kDriverMethods = {SupportsPixelType, NoExtension, Open,       NeedsBucket,
                                        PrepareBucket,     ProcessBucket, WriteBucket, Close};

}  // namespace

const OtNodeMethods DisplayDriverNodeMethods = {&kCommonMethods, &kDriverMethods};
