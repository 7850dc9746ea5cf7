// Saving a document to a file in the host's own format, which LoadDocument reads back.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_basedocument.h"

enum SAVEDOCUMENTFLAGS : Int32 { SAVEDOCUMENTFLAGS_NONE = 0 };
// The host's own document format.
constexpr Int32 FORMAT_C4DEXPORT = 1001026;

// Writes the document's materials (with their shaders) and objects (with their children) to
// the file, each element's settings through its own Write, so values of registered custom
// data types are stored by their classes; the host program's JSON format
// (hostapp::kJsonDocumentFormat) writes the whole document as a JSON document. The document
// then carries the file's folder and name. False, with a console line naming the file and
// the reason, for a null document, a format other than these or a file that cannot be written
// (the document keeps its path and name then).
Bool SaveDocument(BaseDocument* doc, const Filename& name, SAVEDOCUMENTFLAGS saveflags, Int32 format);
#pragma GCC visibility pop
