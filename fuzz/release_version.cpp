// The latest release's version text as the background check receives it off the network:
// validation, comparison with the plug-in's version and with another text, and storing it
// as the result of a check. The input is split at the first newline into two texts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host_testing_app.h"
#include "plugin/dialog/LatestReleaseInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string online = input.substr(0, newline);
  const std::string known = newline == std::string::npos ? std::string() : input.substr(newline + 1);
  const bool plain = IsPlainVersionText(online);
  const int newer = CompareVersions(online, "4.7.7.1");
  const int versusKnown = CompareVersions(online, known);
  // Comparison is antisymmetric and every text equals itself.
  if (CompareVersions(known, online) != -versusKnown || CompareVersions(online, online) != 0) std::abort();
  LatestReleaseInfo& info = LatestReleaseInfo::GetInstance();
  info.FinishCheck(online);
  std::string stored;
  const bool succeeded = info.GetVersion(stored);
  if (succeeded != plain || (plain && stored != online) || (!plain && !stored.empty())) std::abort();
  (void)newer;
  info.Reset();
  hosttest::ResetEvents();
  return 0;
}
