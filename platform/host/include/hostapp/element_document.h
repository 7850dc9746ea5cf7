// The element documents of assets and saved documents: materials (with their shaders and
// node graphs) and objects (with their children; tags' data left out) written through the
// elements' own Write/Read into a HyperFile stream. Layout (README, "Assets"): the 8 bytes
// "TKELDOC2", then the stream: Int32 material count, each material; Int32 object count, each
// object; Int32 link count, each link as Int32 owner index, Int32 parameter id, Int32 target
// index; Int32 graph count, each node graph as Int32 material index, then the graph. An
// element is Int32 type, Int32 data level (of its plug-in's registration; the level its Read
// gets back), the element's Write, Int32 shader count with each shader, Int32 child count with
// each child; indices count the elements in that order, from 0. "TKELDOC1" documents (no
// levels, no graphs) are still read, each element at its type's current level.
#pragma once
#pragma GCC visibility push(default)
#include <string>
#include <vector>

class BaseDocument;
class BaseMaterial;
class BaseObject;

namespace hostapp {

inline constexpr char kElementDocumentMagic[] = "TKELDOC2";
inline constexpr char kElementDocumentMagicV1[] = "TKELDOC1";

// The bytes of a document holding the material or the object (one of them non-null).
std::vector<unsigned char> WriteElementDocument(const BaseMaterial* material, const BaseObject* object);
// The bytes of a document holding every material and every top-level object of doc, in
// document order (the host's document save).
std::vector<unsigned char> WriteElementDocument(const BaseDocument& doc);
// Whether the bytes start like an element document (of either version).
bool IsElementDocument(const std::string& bytes);
// A new document from the bytes; null with the reason in *error when they are of another
// format, truncated, or hold impossible counts, negative levels, unknown types or broken
// graphs.
BaseDocument* ReadElementDocument(const std::string& bytes, std::string* error);

// Whether an asset record text is sound (the reason in *reason when not).
bool ParseAssetRecordText(const std::string& text, std::string* reason);
// The document file of an "asset:///<id>" URL among the built-in and active databases; empty
// when no database holds the asset.
std::string ResolveAssetDocument(const std::string& urlText);

}  // namespace hostapp
#pragma GCC visibility pop
