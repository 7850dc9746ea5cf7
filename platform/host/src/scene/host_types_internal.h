// The registrations of the host's own element types, one routine per family; the scene's
// RegisterHostTypes (elements/registry_internal.h) runs them.
#pragma once

namespace host_registry {
void RegisterSubstanceTypes();
void RegisterHostSceneHookTypes();
void RegisterHostScriptTypes();
void RegisterPrimitiveTypes();
void RegisterGeneratorTypes();
void RegisterEffectorTypes();
void RegisterHairTypes();
void RegisterVolumeTypes();
}  // namespace host_registry
