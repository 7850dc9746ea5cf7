// All node-entry registries at once.
#pragma once

// Resets every built node-entry registry (records deleted, marked not built) and clears
// the scene formats; the fonts stay.
void ResetNodeEntryRegistries();
