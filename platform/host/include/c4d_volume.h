// Host volumes: the voxel grid a volume object holds, the volume loader's parameters and
// grid list, the volume set and Pyro output objects, files held in memory, and saving
// volumes as one VDB file.
//
// A maxon::Volume is a counted reference to one grid: copies share the grid, and the grid
// lives as long as its last reference. Saving writes a real VDB stream (OpenVDB inside the
// host library; no VDB header reaches the callers).
#pragma once
#pragma GCC visibility push(default)
#include <array>
#include <memory>
#include <vector>

#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "maxon/result.h"
#include "maxon/url.h"

enum : Int32 {
  Ovolume = 1039858,        // a volume object: one grid in memory
  Ovolumeloader = 1039866,  // a volume loader: a VDB file or a sequence of them
  Ovolumeset = 1039867,     // a volume set: volume objects in its cache
  Opyrooutput = 1059580,    // a Pyro simulation's output: a loader or volume objects in its cache
};

// Parameters of the volume loader.
enum : Int32 {
  VOLUMELOADER_FILENAME = 6000,        // Filename
  VOLUMELOADER_ANIMATED = 6001,        // Bool: the frame follows the document time
  VOLUMELOADER_FRAME = 6002,           // Int32: the fixed frame, -1 for none
  VOLUMELOADER_FIRST = 6003,           // Int32
  VOLUMELOADER_LAST = 6004,            // Int32
  VOLUMELOADER_OFFSET = 6005,          // Int32
  VOLUMELOADER_SPEED = 6006,           // Float
  VOLUMELOADER_LOOP = 6007,            // Bool
  VOLUMELOADER_GRIDS = 6008,           // VolumeGridList
  VOLUMELOADER_UNITS = 6010,           // UnitScaleData: the length unit of the file
  VOLUMELOADER_DOCUMENT_FRAME = 6013,  // Bool: the document frame unchanged
};

enum : Int32 { CUSTOMDATATYPE_VOLUMEGRIDLIST = 1018397 };

// The grids a volume loader found in its file: a text per grid ("density [float]") and
// whether the user ticked it.
class VolumeGridList : public CustomDataType {
public:
  struct Entry {
    String text;
    Bool ticked = true;
    friend Bool operator==(const Entry& a, const Entry& b) { return a.text == b.text && a.ticked == b.ticked; }
  };
  Int32 GetCount() const { return static_cast<Int32>(_entries.size()); }
  const Entry& GetEntry(Int32 index) const { return _entries[static_cast<size_t>(index)]; }
  void Add(const String& text, Bool ticked) { _entries.push_back(Entry{text, ticked}); }
  void Flush() { _entries.clear(); }
  friend Bool operator==(const VolumeGridList& a, const VolumeGridList& b) { return a._entries == b._entries; }

private:
  std::vector<Entry> _entries;
};

namespace maxon {

struct VolumeGridData;

class Volume {
public:
  Volume() = default;
  // A float grid of dims[0] × dims[1] × dims[2] voxels, x fastest, then y, then z; its first
  // voxel sits at the index `origin`, and a voxel is voxelSize long on each side.
  static Volume CreateFloatGrid(const String& name, std::array<Int32, 3> origin, std::array<Int32, 3> dims,
                                std::vector<Float32> values, Float voxelSize = 1.0);

  Bool IsValid() const { return _grid != nullptr; }
  String GetGridName() const;
  void SetGridName(const String& name);
  // How many references share the grid (0 for an empty reference).
  long GetReferenceCount() const { return _grid.use_count(); }
  const VolumeGridData* GetGridData() const { return _grid.get(); }

private:
  std::shared_ptr<VolumeGridData> _grid;
};

// A file in memory, reachable by its "ramdisk" URL while the object lives.
class InMemoryFile {
public:
  static Result<std::unique_ptr<InMemoryFile>> Create();
  ~InMemoryFile();
  InMemoryFile(const InMemoryFile&) = delete;
  InMemoryFile& operator=(const InMemoryFile&) = delete;

  const Url& GetUrl() const { return _url; }
  Int64 GetLength() const;
  // Copies the first `size` bytes into the buffer; an error when the file is shorter.
  Result<void> Read(void* buffer, Int64 size) const;

private:
  InMemoryFile() = default;
  Url _url;
};

// Writes the volumes as the grids of one VDB file to a file or "ramdisk" URL; scale
// multiplies the voxel sizes.
Result<void> SaveVolumesAsVDBFile(const Url& url, Float scale, const std::vector<Volume>& volumes);

}  // namespace maxon

// The volume object (Ovolume).
class VolumeObject : public BaseObject {
public:
  static VolumeObject* Alloc();
  // The grid; an empty reference when the object holds none.
  const maxon::Volume& GetVolume() const { return _volume; }
  void SetVolume(const maxon::Volume& volume) { _volume = volume; }

protected:
  VolumeObject(Int32 type) : BaseObject(type) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;

  maxon::Volume _volume;
  friend class ElementFactory;
};
#pragma GCC visibility pop
