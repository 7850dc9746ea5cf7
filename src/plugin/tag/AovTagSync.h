// What the custom-AOV and object-mask tags do to keep the document's AOV objects in step
// with the AOV names they carry. The name a tag last synchronised is kept in its String
// 9998; the sync runs lazily on the host's material-mark message, which the host sends
// often (before rendering, when materials are collected).
#pragma once
#include "c4d.h"

enum : Int32 { AOV_TAG_SYNCED_NAME = 9998 };

// Remembers the document the tag last synchronised with, as a weak reference: it resolves to
// null once that document is gone.
class AovTagDocument {
public:
  void Set(BaseDocument* doc);
  void Clear();
  // The document, when it is alive and the host's active one.
  BaseDocument* GetActive() const;

private:
  BaseLink _link;
};

// A type choice was set by the user: every tag and AOV object of the tag's AOV name takes
// the new type.
void ApplyAovTagTypeChoice(BaseTag* tag, Int32 typeSetting);
// The material-mark message: when the tag's AOV name differs from the synchronised one, the
// tag adopts the type of an AOV of that name, the AOV object of the old name takes the new
// one (or one is made), and the new name becomes the synchronised one.
void SyncAovTagName(BaseTag* tag, Int32 typeSetting, AovTagDocument& document);
// The tag goes away: the AOV object of its synchronised name goes too, unless another tag
// uses the name. Only in the active document the tag last synchronised with.
void ReleaseAovTagName(BaseTag* tag, const AovTagDocument& document);
