// Data types of the input ports of the graph-view editors' root nodes (material outputs of
// the shader network editor, the histogram, the operator network's output). They hold no
// value; they say which graph-view value types may connect to the port.
#pragma once
#include <string>

#include "c4d.h"

inline constexpr Int32 kRootPortShaderType = 1034187;
inline constexpr Int32 kRootPortDisplacementType = 1034188;
inline constexpr Int32 kRootPortViewportType = 1035951;
inline constexpr Int32 kRootPortHistogramType = 1038056;
inline constexpr Int32 kRootPortOperatorType = 1040804;

class OstrelNodeEditorRootPort : public CustomDataTypeClass {
public:
  // The conversion table is constant and outlives the instance.
  OstrelNodeEditorRootPort(Int32 id, const char* symbol, const Int32* conversions, Int32 conversionCount)
      : _id(id), _symbol(symbol), _conversions(conversions), _conversionCount(conversionCount) {}

  Int32 GetId() override { return _id; }
  CustomDataType* AllocData() override { return nullptr; }
  void FreeData(CustomDataType*) override {}
  Bool CopyData(const CustomDataType*, CustomDataType*, AliasTrans*) override { return true; }
  Int32 Compare(const CustomDataType*, const CustomDataType*) override { return 0; }
  Bool WriteData(const CustomDataType*, HyperFile*) override { return true; }
  Bool ReadData(CustomDataType*, HyperFile*, Int32) override { return true; }
  const Char* GetResourceSym() override { return _symbol.c_str(); }
  Int32 GetConversionsFrom(const Int32*& table) override {
    table = _conversions;
    return _conversionCount;
  }
  Bool GetDescription(const CustomDataType*, Description&, DESCFLAGS_DESC&, const DescID&, DescID*) override {
    return false;
  }

private:
  Int32 _id;
  std::string _symbol;
  const Int32* _conversions;
  Int32 _conversionCount;
};

// One root-port type: id, resource symbol, registered name and the value types it converts
// from.
struct RootPortRow {
  Int32 id;
  const char* symbol;
  const char* name;
  const Int32* conversions;
  Int32 conversionCount;
};

// The five root-port types in registration order: shader, displacement, viewport,
// histogram, operator.
const RootPortRow* RootPortRows();
inline constexpr Int32 kRootPortRowCount = 5;
// Registers one root-port type as custom data type (flags 0, disk level 1000167).
bool RegisterRootPortDataType(const RootPortRow& row);
// The shader, displacement, viewport and histogram ports, in this order; the result of the
// last registration.
bool RegisterRootPortDataTypes();
// The operator's root port, registered by the system initialisation message.
bool RegisterOperatorRootPortDataType();
