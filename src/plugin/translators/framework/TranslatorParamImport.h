// Renderer node parameters back into host settings: the reverse of the parameter export,
// by the same descriptors, widgets, units and colour rules. Distances are multiplied by the
// caller's scale (renderer units to host units) with z mirrored back; colours come back from
// the rendering space unless the descriptor is raw. Free functions: no translator needed.
#pragma once
#include "c4d.h"
#include "ox/ox.h"

class C4DOxParam;
class OstrelColorManager;
class TranslatorUtil;

// Every parameter of the node's entry that the util shows.
void ImportNodeParameters(const OtNode* node, BaseContainer* container, TranslatorUtil* util,
                          OstrelColorManager* colorManager, Int32 mode, Float scale);
void ImportParameter(const OtNode* node, BaseContainer* container, const C4DOxParam* param,
                     OstrelColorManager* colorManager, Int32 mode, Float scale);
// One value of a renderer type: of the node's parameter, or (array non-null) of an element.
GeData ImportValue(const OtNode* node, const OtArray* array, uint32_t index, const C4DOxParam* param, Int32 type,
                   Float scale, OstrelColorManager* colorManager, Int32 mode);
void ImportArrayParameter(const OtNode* node, BaseContainer* container, const C4DOxParam* param,
                          OstrelColorManager* colorManager, Int32 mode, Float scale);
GeData ImportStringValue(const C4DOxParam* param, const char* text);
// A user parameter of the node, when it has one of that name.
void ImportUserParameter(Int32 dataType, BaseContainer* container, Int32 hostId, const char* name, const OtNode* node);
