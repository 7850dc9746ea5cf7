// maxon::NodePath: the path of a graph element from the graph's root, one Id per level.
#pragma once
#pragma GCC visibility push(default)
#include <cstdint>
#include <vector>

#include "c4d_types.h"
#include "maxon/id.h"

namespace maxon {

// Kinds of graph elements, combinable as masks.
enum class NODE_KIND : Int32 {
  NONE = 0,
  NODE = 1,
  INPUTS = 2,
  OUTPUTS = 4,
  INPORT = 8,
  OUTPORT = 16,
  PORT_MASK = INPORT | OUTPORT,
  ALL_MASK = 31,
};
inline bool KindMatches(NODE_KIND kind, NODE_KIND mask) {
  return (static_cast<Int32>(kind) & static_cast<Int32>(mask)) != 0;
}

// The path of an element from the graph's root: one Id per level; ports are reached
// through their node's list ("<" or ">"). Text form: the Ids joined with "/".
class NodePath {
public:
  NodePath() = default;
  explicit NodePath(std::vector<Id> parts) : _parts(std::move(parts)) {}
  // From the text form; an empty text gives the empty path.
  static NodePath FromCString(const char* text);

  bool IsEmpty() const { return _parts.empty(); }
  Int GetCount() const { return static_cast<Int>(_parts.size()); }
  // The last Id; the empty Id for the empty path.
  Id GetLastId() const { return _parts.empty() ? Id() : _parts.back(); }
  const std::vector<Id>& GetParts() const { return _parts; }
  NodePath Append(const Id& part) const;
  String ToString() const;
  std::uint64_t GetHashCode() const;

  // Element kind the path leads to: a node, unless it passes a port list ("<" or ">"):
  // then the list itself, or a port of that direction; NONE for the empty path.
  NODE_KIND GetKind() const;
  bool IsEqual(const NodePath& other) const { return _parts == other._parts; }
  // A total order, part by part (by text), a prefix first: -1, 0 or 1.
  Int32 Compare(const NodePath& other) const;

  friend bool operator==(const NodePath& a, const NodePath& b) { return a._parts == b._parts; }
  friend bool operator<(const NodePath& a, const NodePath& b) { return a.Compare(b) < 0; }

private:
  std::vector<Id> _parts;
};

}  // namespace maxon
#pragma GCC visibility pop
