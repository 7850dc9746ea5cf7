// Values a URL carries beside its text, as the asset browser's drags give them: each dragged
// URL carries the asset's name under "net.maxon.object.base.name". The values belong to the
// URL's text, so every copy of a URL carries them.
#pragma once
#pragma GCC visibility push(default)
#include "maxon/id.h"
#include "maxon/string.h"
#include "maxon/url.h"

namespace maxon {

// The key of the name a URL carries.
inline const Id URLDATA_NAME("net.maxon.object.base.name");

void SetUrlData(const Url& url, const Id& key, const String& value);
// The value of the key; empty when the URL carries none.
String GetUrlData(const Url& url, const Id& key);

}  // namespace maxon
#pragma GCC visibility pop
