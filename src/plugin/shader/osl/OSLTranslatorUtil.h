// The parameter record of one compiled renderer "osl" node. The core gives a node its
// shader's inputs and outputs as parameters named "param_" and the OSL name when its code is
// set; this util lists exactly those (labelled without the prefix) in place of the entry's
// metadata, so the OSL translator exports them like any entry's parameters. It borrows its
// node (SetNode again when the node changes) and is not in AllTranslatorUtils: the end of
// activity never clears its records, its owner does (ClearEntries) when the code changes.
#pragma once
#include "plugin/parameters/TranslatorUtil.h"

class OSLTranslatorUtil : public TranslatorUtil {
public:
  OSLTranslatorUtil();
  void SetNode(OtNode* node) { _node = node; }
  OtNode* GetNode() const { return _node; }
  // Lists the node's "param_" parameters and outputs; the entry name is not used.
  void BuildEntryRecord(const char* entryName, TranslatorUtilEntry& record) override;

private:
  OtNode* _node = nullptr;
};

// The parameter record of a compiled "osl" node, listed afresh; empty without a node.
void GetOslParameterList(OtNode* node, TranslatorUtilEntry& record);
