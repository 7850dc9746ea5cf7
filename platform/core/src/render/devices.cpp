// Render devices: the CPU, and the GPUs the machine has (none here; tests may fake some).
#include "base/core_internal.h"
#include "base/core_state.h"

namespace {
// Matches on the device's own id, not its position in the list, and gives null when none has it.
// The pointer leads into core.gpus, so callers use it only while they hold core.mutex.
const ox::FakeDevice* FindGpu(const ox::CoreState& core, unsigned id) {
  for (const ox::FakeDevice& d : core.gpus)
    if (d.id == id) return &d;
  return nullptr;
}
}  // namespace

unsigned OxDeviceGetCount(int device_type) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  return device_type == OX_DEVICE_TYPE_CPU ? 1u : device_type == OX_DEVICE_TYPE_GPU ? unsigned(core.gpus.size()) : 0u;
}

OtArray* OxDeviceGetIds(int device_type) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  // The CPU is a single device with id 0, the one CPU id OxDeviceGetName has a name for.
  if (device_type == OX_DEVICE_TYPE_CPU) {
    OtArray* ids = OxArrayAllocate(1, 1, OX_TYPE_UINT);
    OxArraySetUInt(ids, 0, 0);
    return ids;
  }
  // A type that is neither CPU nor GPU counts as having no devices, so it takes the same path as a
  // machine without GPUs and allocates zero elements.
  const uint32_t n = device_type == OX_DEVICE_TYPE_GPU ? uint32_t(core.gpus.size()) : 0;
  OtArray* ids = OxArrayAllocate(n, 1, OX_TYPE_UINT);
  for (uint32_t i = 0; i < n; ++i) OxArraySetUInt(ids, i, core.gpus[i].id);
  return ids;
}

OtString OxDeviceGetName(int device_type, unsigned id) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  if (device_type == OX_DEVICE_TYPE_CPU) return id == 0 ? OtString("CPU") : OtString();
  const ox::FakeDevice* d = device_type == OX_DEVICE_TYPE_GPU ? FindGpu(core, id) : nullptr;
  return d ? OtString(d->name) : OtString();
}

unsigned OxDeviceGetMemoryMB(int device_type, unsigned id, int which) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  const ox::FakeDevice* d = device_type == OX_DEVICE_TYPE_GPU ? FindGpu(core, id) : nullptr;
  // The CPU, an unknown type and an unknown GPU id all end here with 0.
  if (!d) return 0;
  return which == 0 ? d->total_mb : d->free_mb;
}

int OxDeviceAutoSelect(const OtRenderSession* session) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  // Type -1 with no ids stands for the automatic choice in the record.
  core.device_selections.push_back({session, -1, {}});
  return 0;
}

int OxDeviceSelect(const OtRenderSession* session, int device_type, const OtArray* device_ids) {
  ox::CoreState& core = ox::Core();
  std::lock_guard lock(core.mutex);
  ox::RecordedDeviceSelection sel{session, device_type, {}};
  // A null device_ids skips the loop, and the selection is recorded with an empty id list.
  for (uint32_t i = 0; device_ids && i < OxArrayGetNumElements(device_ids); ++i) {
    const unsigned id = OxArrayGetUInt(device_ids, i);
    // Only GPU ids are checked. One unknown id rejects the whole call: returning before the
    // push_back below leaves the recorded selections as they were.
    if (device_type == OX_DEVICE_TYPE_GPU && !FindGpu(core, id)) {
      OxMsgError("OxDeviceSelect: no GPU with id %u", id);
      return 1;
    }
    sel.ids.push_back(id);
  }
  core.device_selections.push_back(std::move(sel));
  return 0;
}
