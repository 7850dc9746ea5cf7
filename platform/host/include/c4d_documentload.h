// Loading a document with the reason of a failure.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_basedocument.h"
#include "maxon/string.h"

// LoadDocument; when the file cannot be read, errorText (when given) receives the reason.
BaseDocument* LoadDocument(const Filename& file, Int32 filter, BaseThread* thread, maxon::String* errorText);

// Loads a document file as LoadDocument does, hands it to the application and makes it the
// active document. False when it cannot be read (nothing changes then). The stand-in loads
// at once whatever allowAsync asks.
Bool LoadFile(const Filename& name, Bool allowAsync = false);
#pragma GCC visibility pop
