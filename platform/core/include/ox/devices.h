#pragma once
// Render devices. The CPU is always there; GPUs are listed by id (none on this machine).
#pragma GCC visibility push(default)
#include "ox/types.h"

constexpr int OX_DEVICE_TYPE_CPU = 0;
constexpr int OX_DEVICE_TYPE_GPU = 1;

unsigned OxDeviceGetCount(int device_type);
// A new UINT array of the device ids (the caller destroys it).
OtArray* OxDeviceGetIds(int device_type);
OtString OxDeviceGetName(int device_type, unsigned id);
// Memory in megabytes: which 0 total, 1 free.
unsigned OxDeviceGetMemoryMB(int device_type, unsigned id, int which);
// Device choice of a render session (recorded). Answer 0 on success.
int OxDeviceAutoSelect(const OtRenderSession* session);
int OxDeviceSelect(const OtRenderSession* session, int device_type, const OtArray* device_ids);
#pragma GCC visibility pop
