// The texture request between the viewport material and the viewport texture provider (the
// plug-in's own Bool key is NodeSpaceIds::PREVIEW_REQUEST_VIEWPORT): the link request of each viewport channel and the texture ids the
// host asks for ("transmissivity " ends with a blank; "base.normal" and "specular.normal"
// share the normal link).
#pragma once
#include "maxon/id.h"
#include "plugin/shader/preview/OstrelViewportMaterial.h"

inline const maxon::Id VIEWPORT_TEXTURE_PROVIDER_CLASS("com.quandrel.ostrel.viewporttextureprovider");

// "com.quandrel.ostrel.request.<channel>_link".
const maxon::Id& ViewportLinkRequestKey(ViewportChannel channel);
// The link request key of a texture id; the empty Id for an id outside the table.
maxon::Id LinkRequestKeyOfTextureId(const maxon::Id& textureId);
// The registered viewport texture provider class; the empty Id when it is not registered.
maxon::Id GetViewportTextureProviderClass();
