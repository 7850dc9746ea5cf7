// Test-only controls of the host stand-in's path services. Plug-in code never includes
// this header.
#pragma once
#pragma GCC visibility push(default)
#include <string>

namespace hosttest {

// Makes this process a network-render client whose current job lies in folder; an empty
// folder removes the service.
void SetNetRenderJobFolder(const std::string& folder);

// Asset URLs the host knows, by their complete text ("asset:///wood"), with the local
// file each stands for.
void RegisterAssetUrl(const std::string& url, const std::string& path);
void ClearAssetUrls();

}  // namespace hosttest
#pragma GCC visibility pop
