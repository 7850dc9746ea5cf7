// The editor settings of an operator graph node carried on its renderer operator as "c4d_"
// user parameters, so that an exported operator graph imports as the same graph: the node's
// place and colour, its selection as the user built it, its linked nodes, every assignment
// entry and the transform target.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"

class GvNode;
class OstrelGvOperatorTranslator;

// Writes the settings of the translator's graph node onto its renderer node.
void ExportOperatorNodeSettings(OstrelGvOperatorTranslator* translator);
// Reads them back into the graph node (and the document's transform targets).
void ImportOperatorNodeSettings(OtNode* node, GvNode* graphNode, BaseDocument* document, Float unitScale);

// One assignment entry as one text: its fields joined with ":"; ":" and "\" inside a field
// are escaped with "\".
std::string MakeAssignmentRecord(const BaseContainer& data, Int32 i);
// Reads a record (escaped or of the older plain form) into entry i.
void ReadAssignmentRecord(const std::string& record, BaseContainer& data, Int32 i, BaseDocument* document,
                          GvNode* graphNode);
// The fields of a record, unescaped; a trailing empty field is dropped.
std::vector<std::string> SplitRecordFields(const std::string& record);
