// Name rules of AOVs: the renderer AOV name of a user-visible name ("beauty" is the
// renderer's "RGBA"), the AOV names and type indices of AOV objects and AOV tags.
#pragma once
#include <string>

#include "c4d.h"
#include "plugin/util/documents/AovTagIds.h"

// Settings of AOV objects; the AOV tags' are AovTagIds.h's.
enum : Int32 {
  AOV_OBJECT_TYPE = 104,        // Int32 renderer type, -1 not set
  AOV_OBJECT_EXPRESSION = 107,  // String light-path expression
  // String: name of the object a render-time copy was made from.
  RENDER_COPY_SOURCE_NAME = 99887780,
};

// "beauty", "beauty_..." and "beauty*..." become "RGBA..."; then the node-name rules apply.
std::string NormalizeAovName(const char* name);
// The id of an object's normalised name; 0 for null.
Int32 GetAovId(const BaseList2D* object);
// The normalised name of an object; empty for null or an empty name.
String GetAovObjectName(const BaseList2D* object);
// Renderer type of a tag's type index, and back.
Int32 GetTagAovType(Int32 index, Int32 tagType);
Int32 GetTagAovTypeIndex(Int32 rendererType, Int32 tagType);
// The AOV name a custom-AOV or object-mask tag contributes (sanitised); empty otherwise.
String GetTagAovName(const BaseTag* tag);
