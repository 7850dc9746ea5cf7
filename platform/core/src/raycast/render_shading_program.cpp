/*
 * Runs a shading program as a list of steps over registers seeded with initial values, borrowing
 * the registers from a per-thread stack of reusable buffers.
 */
#include "render_shading_program.h"

#include <algorithm>
#include <vector>

namespace ox::shading {

uint16_t Program::AddRegister(Value initial) {
  initial_.push_back(initial);
  return static_cast<uint16_t>(initial_.size() - 1);
}

const StepData* Program::Keep(std::unique_ptr<StepData> data) {
  data_.push_back(std::move(data));
  return data_.back().get();
}

void Program::Run(const Point& point, Value* registers) const {
  // Pooled registers still hold an earlier run's values, so they are reset first.
  std::copy(initial_.begin(), initial_.end(), registers);
  for (const Step& step : steps_) step.run(step, point, registers);
}

Value Program::Evaluate(const Point& point, uint16_t result) const {
  if (result >= initial_.size()) return {};
  ScopedRegisters registers(initial_.size());
  Run(point, registers.data());
  return registers[result];
}

namespace {

struct RegisterPool {
  std::vector<std::vector<Value>> levels;
  std::size_t depth = 0;
};

thread_local RegisterPool t_pool;

}  // namespace

ScopedRegisters::ScopedRegisters(std::size_t count) {
  RegisterPool& pool = t_pool;
  // Growing `levels` moves the inner vectors but not their buffers, so `data_` of enclosing scopes
  // stays valid.
  if (pool.depth >= pool.levels.size()) pool.levels.emplace_back();
  std::vector<Value>& level = pool.levels[pool.depth++];
  if (level.size() < count) level.resize(count);
  data_ = level.data();
}

// The buffer stays for reuse; scopes must end in reverse order, on the thread that opened them.
ScopedRegisters::~ScopedRegisters() { --t_pool.depth; }

}  // namespace ox::shading
