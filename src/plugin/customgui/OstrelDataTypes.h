// The plug-in's custom data types: their registration rows and the registration of their
// classes with the host, so that containers, descriptions and files hold their values.
#pragma once
#include "c4d.h"

// One data type: its class, the name and flags it is registered with.
struct OstrelDataTypeRow {
  Int32 id;
  const char* name;
  Int32 info;
  CustomDataTypeClass* (*makeClass)();
};

// The row of a data type id; null for an id that is not one of the plug-in's.
const OstrelDataTypeRow* FindOstrelDataTypeRow(Int32 id);
// Registers the class of a row (disk level 1000167); the host's answer.
Bool RegisterOstrelDataType(const OstrelDataTypeRow& row);

