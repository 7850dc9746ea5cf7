// The page of the plug-in's preferences in the host's preferences window and what its
// buttons and colour-management changes do.
#pragma once

#include "c4d.h"
#include "plugin/preferences/OstrelPreferences.h"

// The page of the host's preferences window that edits the preference container. It keeps
// no data of its own; without a preference container it behaves as the host's base page.
class OstrelPreferences : public PrefsDialogObject {
public:
  static PrefsDialogObject* Alloc() { return NewObjClear<OstrelPreferences>(); }
  // Registers the page under ID_OSTREL_PREFERENCES with its description "postrel".
  static Bool Register();

  ~OstrelPreferences() override = default;
  // Fills every missing or wrongly typed entry with its default and writes the note of
  // POSTREL_DEFAULT_DENOISER_NOTE.
  Bool Init() override;
  Bool GetDDescription(Description* description, DESCFLAGS_DESC& flags) override;
  // Buttons pick preview scenes and open the texture help; colour-management changes
  // refresh the preference-driven colour manager.
  Bool Message(Int32 type, void* data) override;
  Bool GetDParameter(const DescID& id, GeData& data, DESCFLAGS_GET& flags) override;
  // With DESCFLAGS_SET_RESET the id's default is stored.
  Bool SetDParameter(const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override;
  Bool GetDEnabling(const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) override;
  // The id's default becomes the description's default, or without a description is stored
  // unless a value of its type is there.
  Bool InitPreference(Int32 id, Description* description) override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
};

// After the kind or the OCIO configuration changed: empties and refills the OCIO colour
// spaces and the views from the (just invalidated) preference-driven colour manager.
void SyncColorManagerPreferences();
// Lets the user pick one of the renderer's material preview scenes; empty when none.
String SelectPreviewScene();
// The text beside POSTREL_DEFAULT_DENOISER: whether the environment overrides it.
String DefaultDenoiserNote();
