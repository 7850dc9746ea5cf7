// Host volumes: volume objects and their grids, the volume loader, volume set and Pyro
// output types, files in memory and the VDB save. The one unit that includes OpenVDB.
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include <openvdb/io/Stream.h>
#include <openvdb/openvdb.h>

#include "c4d_registry.h"
#include "c4d_volume.h"
#include "host_testing_volumes.h"
#include "elements/registry_internal.h"
#include "scene/pyro_output_internal.h"
#include "host_types_internal.h"

// Keeps float volumes in memory and writes them out as VDB data. SaveVolumesAsVDBFile turns each
// valid Volume into an OpenVDB grid, serialises them together and puts the bytes into an in-memory
// file or onto disk, depending on the URL's scheme. In-memory files live in one mutex-guarded map
// keyed by path; an InMemoryFile adds its entry when created and erases it when destroyed. Saves,
// creations and reads first consult countdowns that tests set to make the next ones fail. The end
// registers the volume object types.
struct maxon::VolumeGridData {
  String name;
  std::array<Int32, 3> origin{};
  std::array<Int32, 3> dims{};
  // Stored with x running fastest, then y, then z. With dims 2, 3, 4 the voxel (1, 2, 3) is at 1 +
  // 2 * (2 + 3 * 3) = 23, the last of 24.
  std::vector<Float32> values;
  Float voxelSize = 1.0;
};

namespace {

// The bytes of every live in-memory file, by URL path.
struct MemoryFiles {
  std::mutex mutex;
  std::map<std::string, std::string> files;
  // Counts up and is not reset, so the path of a destroyed file is not given to a new one.
  long next = 0;
};
MemoryFiles& Files() {
  static MemoryFiles files;
  return files;
}

std::atomic<Int32> g_failSaves{0};
std::atomic<Int32> g_failMemoryFiles{0};
std::atomic<Int32> g_failReads{0};

// Takes one failure from the counter if any is left: a count of 2 gives true, true, then false.
// The exchange lets just one thread claim each failure and keeps the counter from dropping below
// zero; when it fails, left is reloaded with the current value.
bool Consume(std::atomic<Int32>& counter) {
  Int32 left = counter.load();
  while (left > 0)
    if (counter.compare_exchange_weak(left, left - 1)) return true;
  return false;
}

openvdb::FloatGrid::Ptr MakeGrid(const maxon::VolumeGridData& data, Float scale) {
  // The background is 0, which is what voxels without a stored value read as.
  openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(0.0f);
  grid->setName(data.name.GetUtf8());
  // Scale changes the voxel size and not the coordinates: a size of 0.5 saved at scale 100 gives
  // voxels of 50.
  grid->setTransform(openvdb::math::Transform::createLinearTransform(data.voxelSize * scale));
  openvdb::FloatGrid::Accessor accessor = grid->getAccessor();
  size_t i = 0;
  // This nesting must match the order of the values. If there are fewer values than voxels, the
  // rest keep the background; surplus values are ignored.
  for (Int32 z = 0; z < data.dims[2]; ++z)
    for (Int32 y = 0; y < data.dims[1]; ++y)
      for (Int32 x = 0; x < data.dims[0]; ++x, ++i)
        if (i < data.values.size())
          accessor.setValue(openvdb::Coord(data.origin[0] + x, data.origin[1] + y, data.origin[2] + z), data.values[i]);
  return grid;
}

class VolumeGridListHandler : public SimpleCustomDataTypeHandler<VolumeGridList> {};

}  // namespace

// ---- volumes

maxon::Volume maxon::Volume::CreateFloatGrid(const String& name, std::array<Int32, 3> origin,
                                             std::array<Int32, 3> dims, std::vector<Float32> values, Float voxelSize) {
  Volume volume;
  volume._grid = std::make_shared<VolumeGridData>();
  volume._grid->name = name;
  volume._grid->origin = origin;
  volume._grid->dims = dims;
  volume._grid->values = std::move(values);
  volume._grid->voxelSize = voxelSize;
  return volume;
}

maxon::String maxon::Volume::GetGridName() const { return _grid ? _grid->name : String(); }

// Renames the grid data in place, so whatever shares that data sees the new name. An empty volume
// ignores the call.
void maxon::Volume::SetGridName(const String& name) {
  if (_grid) _grid->name = name;
}

VolumeObject* VolumeObject::Alloc() { return static_cast<VolumeObject*>(BaseObject::Alloc(Ovolume)); }

Bool VolumeObject::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseObject::CopyInto(dest, flags, trans)) return false;
  static_cast<VolumeObject*>(dest)->_volume = _volume;
  return true;
}

// ---- files in memory

maxon::Result<std::unique_ptr<maxon::InMemoryFile>> maxon::InMemoryFile::Create() {
  // Checked before a path is numbered or an entry made, so a simulated failure leaves nothing
  // behind.
  if (Consume(g_failMemoryFiles)) return Error(String("Out of memory"));
  MemoryFiles& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  std::unique_ptr<InMemoryFile> file(new InMemoryFile());
  const std::string path = "memoryfile/" + std::to_string(++files.next);
  file->_url = Url(URLSCHEME_RAMDISK, String(path.c_str()));
  // Creates the empty entry. Without it a save to this URL would report that the file does not
  // exist.
  files.files[path];
  return file;
}

maxon::InMemoryFile::~InMemoryFile() {
  MemoryFiles& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  // A URL copied from this file stops working here; later saves to it fail.
  files.files.erase(_url.GetPath().GetUtf8());
}

Int64 maxon::InMemoryFile::GetLength() const {
  MemoryFiles& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  const auto it = files.files.find(_url.GetPath().GetUtf8());
  // A missing entry and an empty file both give 0.
  return it == files.files.end() ? 0 : static_cast<Int64>(it->second.size());
}

// Reads from the start of the file each time. Asking for fewer bytes than it holds is fine; asking
// for more is an error and copies nothing.
maxon::Result<void> maxon::InMemoryFile::Read(void* buffer, Int64 size) const {
  if (Consume(g_failReads)) return Error(String("Read error"));
  MemoryFiles& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  const auto it = files.files.find(_url.GetPath().GetUtf8());
  if (size < 0 || it == files.files.end() || static_cast<Int64>(it->second.size()) < size)
    return Error(String("Read past the end of the file"));
  if (size > 0) std::memcpy(buffer, it->second.data(), static_cast<size_t>(size));
  return OK;
}

// ---- the VDB save

maxon::Result<void> maxon::SaveVolumesAsVDBFile(const Url& url, Float scale, const std::vector<Volume>& volumes) {
  if (Consume(g_failSaves)) return Error(String("Could not write the VDB file"));
  static std::once_flag initialised;
  // OpenVDB needs its types registered before use; call_once keeps concurrent first saves from
  // racing.
  std::call_once(initialised, [] { openvdb::initialize(); });
  openvdb::GridPtrVec grids;
  for (const Volume& volume : volumes)
    if (volume.IsValid()) grids.push_back(MakeGrid(*volume.GetGridData(), scale));
  // Everything is serialised in memory first, so an exception while writing the grids leaves the
  // destination as it was.
  std::ostringstream stream(std::ios::binary);
  try {
    openvdb::io::Stream(stream).write(grids);
  } catch (const std::exception& e) {
    return Error(String(e.what()));
  }
  const std::string path = url.GetPath().GetUtf8();
  if (url.GetScheme() == URLSCHEME_RAMDISK) {
    MemoryFiles& files = Files();
    std::lock_guard<std::mutex> lock(files.mutex);
    const auto it = files.files.find(path);
    // A save fills an existing entry but does not create one, so each entry has an InMemoryFile
    // that will erase it.
    if (it == files.files.end()) return Error(String("No such file in memory"));
    it->second = stream.str();
    return OK;
  }
  if (url.GetScheme() != URLSCHEME_FILESYSTEM) return Error(String("Unsupported URL scheme"));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::string bytes = stream.str();
  // Opening is not checked separately: a stream that failed to open also fails this write.
  if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return Error(String("Could not write the VDB file"));
  return OK;
}

// ---- test controls

namespace hosttest {
// Each of these sets the countdown and does not add to it, so 0 cancels failures still pending.
void FailNextVolumeSaves(Int32 count) { g_failSaves = count; }
void FailNextInMemoryFiles(Int32 count) { g_failMemoryFiles = count; }
void FailNextInMemoryFileReads(Int32 count) { g_failReads = count; }
}  // namespace hosttest

// ---- registration

namespace host_registry {

void RegisterVolumeTypes() {
  // The handler is registered first so that it is in place when the loader's defaults build a
  // value of this type.
  RegisterCustomDataTypeHandler(CUSTOMDATATYPE_VOLUMEGRIDLIST, std::make_shared<VolumeGridListHandler>());
  {
    PluginRegistration reg;
    reg.id = Ovolume;
    reg.type = PLUGINTYPE_OBJECT;
    reg.name = String("Volume");
    reg.byHost = true;
    RegisterHostType(std::move(reg));
  }
  {
    PluginRegistration reg;
    reg.id = Ovolumeloader;
    reg.type = PLUGINTYPE_OBJECT;
    reg.name = String("Volume Loader");
    reg.byHost = true;
    reg.initDefaults = [](BaseList2D* element) {
      BaseContainer* data = element->GetDataInstance();
      data->SetBool(VOLUMELOADER_ANIMATED, true);
      data->SetInt32(VOLUMELOADER_FRAME, 0);
      data->SetInt32(VOLUMELOADER_FIRST, 0);
      data->SetInt32(VOLUMELOADER_LAST, 0);
      data->SetInt32(VOLUMELOADER_OFFSET, 0);
      data->SetFloat(VOLUMELOADER_SPEED, 1.0);
      data->SetBool(VOLUMELOADER_LOOP, false);
      data->SetBool(VOLUMELOADER_DOCUMENT_FRAME, true);
      data->SetData(VOLUMELOADER_GRIDS, GeData(CUSTOMDATATYPE_VOLUMEGRIDLIST, VolumeGridList()));
    };
    RegisterHostType(std::move(reg));
  }
  for (const auto& [id, name] : {std::pair<Int32, const char*>{Ovolumeset, "Volume Set"}, {Opyrooutput, "Pyro Output"}}) {
    PluginRegistration reg;
    reg.id = id;
    reg.type = PLUGINTYPE_OBJECT;
    reg.name = String(name);
    reg.info = OBJECT_GENERATOR;
    reg.byHost = true;
    // The two types share everything but this: the Pyro output also needs its own allocator and
    // defaults.
    if (id == Opyrooutput) {
      reg.allocator = host_scene::PyroOutputAllocator();
      reg.initDefaults = host_scene::InitPyroOutputDefaults;
    }
    RegisterHostType(std::move(reg));
  }
}
}  // namespace host_registry
