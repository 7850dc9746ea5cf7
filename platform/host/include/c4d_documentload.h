// Loading a document with the reason of a failure.
#pragma once
#include "c4d_basedocument.h"
#include "maxon/string.h"

// LoadDocument; when the file cannot be read, errorText (when given) receives the reason.
BaseDocument* LoadDocument(const Filename& file, Int32 filter, BaseThread* thread, maxon::String* errorText);
