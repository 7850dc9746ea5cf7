// Selection texts of operator graph nodes and the change stamps of the objects an operator
// depends on.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"

class GvNode;

// Splits a selection text at blanks; a "." followed by a parenthesised group keeps the
// group, blanks included, in its word.
void SplitSelectionWords(const char* text, std::vector<std::string>& words);
// The expression that selects the renderer nodes of one node type (empty for an unknown one).
std::string NodeTypeSelection(Int32 nodeType);
// The text with every path placed inside the procedural's node: "and", "or" and "not" stay,
// other words keep their leading parentheses, lose one leading "/" and follow "<node>/".
std::string ProceduralSelection(const std::string& procedural, const char* text);
// One stamp per assignment entry (the dirty count of a Transform entry's linked object, else
// 0) and the stamp of the selection's reference object.
void CollectTransformLinkStamps(GvNode* node, BaseDocument* document, std::vector<Int32>& stamps,
                                Int32& selectionStamp);
