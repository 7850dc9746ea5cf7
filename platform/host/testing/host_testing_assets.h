// Test-only controls of the host stand-in's asset framework. Plug-in code never includes this
// header.
#pragma once
#pragma GCC visibility push(default)
#include <vector>

class BaseMaterial;
class BaseObject;

namespace hosttest {

// Makes WaitForDatabaseLoading fail (true) or succeed again (false).
void FailAssetDatabaseLoading(bool fail);

// The bytes of an asset's document as an earlier host wrote it ("TKELDOC3": the material and the
// object alone, without tags or what an object keeps beside its container), for the files of
// earlier hosts that this one still reads.
std::vector<unsigned char> WriteOlderAssetDocument(const BaseMaterial* material, const BaseObject* object);

}  // namespace hosttest
#pragma GCC visibility pop
