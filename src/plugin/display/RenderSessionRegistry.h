// The render jobs that currently hold a core render session, keyed by that session.
#pragma once
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ox/ox.h"

class RenderContext;

class RenderSessionRegistry {
public:
  static RenderSessionRegistry& GetInstance();
  // Guards every read and write of the table. Insert and Remove take it themselves; the
  // callers of FindByUniverse and CollectGpuRenders hold it around the lookup and their
  // use of the contexts found.
  static std::mutex& GetMutex();

  // Registers (or re-points) a session; null sessions or contexts are ignored. The job's
  // reservation, if any, ends: the session now stands for it.
  void Insert(OtRenderSession* session, RenderContext* context);
  void Remove(OtRenderSession* session);
  // Holds a job's place before it has a session, so that a job admitted under the mutex is
  // seen by the next admission check. Caller holds the mutex.
  void ReserveLocked(RenderContext* context);
  // Ends a reservation (the job ended before or without a session); takes the mutex.
  void Release(RenderContext* context);
  // The job whose render session belongs to the universe, or null. Caller holds the mutex.
  RenderContext* FindByUniverse(const OtUniverse* universe) const;
  // True when no job is registered or reserved. Caller holds the mutex.
  bool IsEmpty() const { return _jobs.empty() && _reserved.empty(); }
  // Appends every registered or reserved job that renders on the GPU. Caller holds the mutex.
  void CollectGpuRenders(std::vector<RenderContext*>& out) const;

private:
  RenderSessionRegistry() = default;
  std::unordered_map<const OtRenderSession*, RenderContext*> _jobs;
  std::vector<RenderContext*> _reserved;  // admitted jobs that have no session yet
};
