// The element documents of assets and saved documents. A saved document ("TKELDOC4", the 8
// bytes, then a HyperFile stream) is Int32 section count, each section Int32 kind and a memory
// block; kind 1 holds the whole document in the JSON document form (hostapp/document_json.h),
// so it keeps all that form keeps. An asset's document, and a document saved by hosts before
// ("TKELDOC3"): materials (with their shaders and node graphs) and objects (with their
// children and placement; tags left out) written through the elements' own Write/Read into
// the stream: Int32 material count, each material; Int32 object count, each object; Int32
// link count, each link as Int32 owner index, Int32 parameter id, Int32 target index; Int32
// graph count, each node graph as Int32 material index, then the graph. An
// element is Int32 type, Int32 data level (of its plug-in's registration; the level its Read
// gets back), a memory block with the host's part of the element's Write (type, name,
// container), a memory block with what its plug-in writes of its own, for an object its local
// matrix, Int32 shader count with each shader, Int32 child count with each child; indices
// count the elements in that order, from 0. The blocks carry their length, so a host without
// the element's plug-in keeps the element as a placeholder and its plug-in's data unread.
// "TKELDOC2" documents (the element's Write unframed, no placement) and "TKELDOC1" documents
// (no levels, no graphs) are still read, each element of them of a type this host knows, a
// "TKELDOC1" element at its type's current level.
#pragma once
#pragma GCC visibility push(default)
#include <string>
#include <vector>

class BaseDocument;
class BaseMaterial;
class BaseObject;

namespace hostapp {

inline constexpr char kElementDocumentMagic[] = "TKELDOC4";
inline constexpr char kElementDocumentMagicV3[] = "TKELDOC3";
inline constexpr char kElementDocumentMagicV2[] = "TKELDOC2";
inline constexpr char kElementDocumentMagicV1[] = "TKELDOC1";

// The bytes of a document holding the material or the object (one of them non-null).
std::vector<unsigned char> WriteElementDocument(const BaseMaterial* material, const BaseObject* object);
// The bytes of a "TKELDOC4" document holding the whole of doc (the host's document save).
std::vector<unsigned char> WriteElementDocument(const BaseDocument& doc);
// Whether the bytes start like an element document (of any version).
bool IsElementDocument(const std::string& bytes);
// A new document from the bytes; null with the reason in *error when they are of another
// format, truncated, or hold impossible counts, negative levels, types of another kind than
// their place (or, before "TKELDOC3", unknown types) or broken graphs, or (in "TKELDOC4")
// sections of an unknown kind, a repeated document section or a document its JSON loader
// refuses. An element of a type no installed plug-in registers is kept as a placeholder (named
// on the console). folder: where the file lies, for the paths the document names.
BaseDocument* ReadElementDocument(const std::string& bytes, std::string* error);
BaseDocument* ReadElementDocument(const std::string& bytes, const std::string& folder, std::string* error);

// Whether an asset record text is sound (the reason in *reason when not).
bool ParseAssetRecordText(const std::string& text, std::string* reason);
// The document file of an "asset:///<id>" URL among the built-in and active databases; empty
// when no database holds the asset.
std::string ResolveAssetDocument(const std::string& urlText);

}  // namespace hostapp
#pragma GCC visibility pop
