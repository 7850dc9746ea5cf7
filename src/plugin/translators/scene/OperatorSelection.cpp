/*
 * Splits and rewrites selection expressions as plain text, and gathers the dirty counts by which a
 * change in linked scene objects can be noticed. ProceduralSelection builds on
 * SplitSelectionWords, so that operators and parenthesised groups are told from paths before a
 * path is prefixed. The stamps are gathered separately, straight from the graph node's container.
 */
#include "plugin/translators/scene/OperatorSelection.h"

#include <array>

#include "c4d_graphview.h"
#include "plugin/operator/AssignmentEntries.h"
#include "plugin/operator/OperatorGraphIds.h"

namespace {

Int32 Stamp(BaseList2D* element) { return element ? static_cast<Int32>(element->GetDirty(DIRTYFLAGS_DATA)) : 0; }

}  // namespace

void SplitSelectionWords(const char* text, std::vector<std::string>& words) {
  if (!text) return;
  std::string word;
  int depth = 0;
  bool group = false;
  for (const char* c = text; *c; ++c) {
    if (group) {
      if (*c == '(') ++depth;
      if (*c == ')') --depth;
      // The group ends once the parentheses balance. If no "(" follows the dot, the depth is still
      // 0 and the group ends after one character, so a.b c gives "a.b" and "c".
      group = depth != 0;
      word += *c;
    } else if (*c == '.') {
      word += *c;
      group = true;
    } else if (*c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += *c;
    }
  }
  if (!word.empty()) words.push_back(word);
}

std::string NodeTypeSelection(Int32 nodeType) {
  static const std::array<const char*, 8> kExpressions = {
      "*.(@type=='camera')", "*.(@type=='light')",      "*.(@type=='shader')",         "*.(@type=='driver')",
      "*.(@type=='shape')",  "*.(@node=='polymesh')", "*.(@derived=='procedural')", "*.(@derived=='volume')"};
  // The type is an index into the table, so the range is checked before it is used.
  if (nodeType < 0 || nodeType >= static_cast<Int32>(kExpressions.size())) return std::string();
  return kExpressions[static_cast<size_t>(nodeType)];
}

std::string ProceduralSelection(const std::string& procedural, const char* text) {
  std::vector<std::string> words;
  SplitSelectionWords(text, words);
  std::string result;
  for (const std::string& word : words) {
    if (!result.empty()) result += ' ';
    if (word == "or" || word == "and" || word == "not") {
      result += word;
      continue;
    }
    const size_t pathStart = word.find_first_not_of("()");
    // A word of parentheses alone names no path: it is copied as it stands.
    if (pathStart == std::string::npos) {
      result += word;
      continue;
    }
    std::string path = word.substr(pathStart);
    if (path[0] == '/') path.erase(0, 1);
    // With the procedural /p, the word (/a/b becomes (/p/a/b.
    result += word.substr(0, pathStart) + procedural + "/" + path;
  }
  return result;
}

void CollectTransformLinkStamps(GvNode* node, BaseDocument* document, std::vector<Int32>& stamps,
                                Int32& selectionStamp) {
  stamps.clear();
  selectionStamp = 0;
  if (!node) return;
  const BaseContainer& data = *node->GetOpContainerInstance();
  const Int32 count = data.GetInt32(OPERATOR_NODE_NUM_ASSIGNMENTS);
  for (Int32 i = 0; i < count && i < kMaxAssignments; ++i) {
    const Int32 b = AssignmentBase(i);
    // Other modes push 0 so that a stamp's index stays its entry's index.
    stamps.push_back(data.GetInt32(b + ASSIGN_MODE) == kAssignTransform ? Stamp(data.GetLink(b + ASSIGN_TRANSFORM, document))
                                                                        : 0);
  }
  // Types 3 and 0 read a reference object; for the others the stamp stays 0.
  switch (data.GetInt32(OPERATOR_NODE_SELECTION_TYPE)) {
    case 3: selectionStamp = Stamp(data.GetLink(OPERATOR_NODE_SELECTION_PROCEDURAL, document)); break;
    case 0: selectionStamp = Stamp(data.GetLink(OPERATOR_NODE_TRANSFORM_REFERENCE, document)); break;
    default: break;
  }
}
