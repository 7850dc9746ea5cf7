// The process-wide path resolver for code that resolves file names of a host document
// outside a render job. It is re-initialised only when the document, its change count or
// its current frame differ from the last request.
#pragma once

#include "plugin/util/files/PathResolver.h"

#include <cstdint>
#include <memory>
#include <mutex>

class ActivePathResolver : public PathResolver
{
public:
  ActivePathResolver();
  // Stores the document and caches its change count and frame (0 and 0 without one).
  void SetDocument(BaseDocument* document) override;
  ~ActivePathResolver() override = default;

  bool IsCurrent(BaseDocument* document) const;
  // Re-initialises this resolver for the document unless it is current.
  void Update(BaseDocument* document);

  // The process-wide resolver, re-initialised for the document unless it is current. What
  // comes back is an unchanging snapshot: a re-initialisation for another document on
  // another thread replaces it for later callers and never changes it under a reader.
  static std::shared_ptr<const PathResolver> Get(BaseDocument* document);

private:
  static ActivePathResolver& Instance();
  // Re-initialises unless current; the caller holds mutex_.
  void UpdateLocked(BaseDocument* document);

  std::mutex mutex_;
  std::uint32_t cachedChangeCount_ = 0;
  std::int32_t cachedFrame_ = 0;
  std::shared_ptr<const PathResolver> snapshot_;
};
