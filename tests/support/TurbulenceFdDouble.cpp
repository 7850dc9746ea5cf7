/*
 * Stands in for the library with a table of functions that answer from a map keyed by container
 * object and count their calls. Table, map and counters are globals shared by all tests of the
 * process. Install comes first, because it registers the container type AddContainer needs and
 * rebuilds the table that NullEntry and CutTableAt then alter in place.
 */
#include "support/TurbulenceFdDouble.h"

#include <cstring>

#include "c4d_basedocument.h"
#include "c4d_registry.h"
#include "host_testing.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "support/DocFixture.h"

namespace tfd_double {
namespace {

struct BareContainer : ObjectData {
  static NodeData* Alloc() { return NewObjClear<BareContainer>(); }
};

// The library's own text object, handed to the translator's texts through assign.
class LibraryText : public tfd::api::String {
public:
  explicit LibraryText(std::string text) : _text(std::move(text)) {}
  // Objects of this class must come from new, and are gone after this call.
  void release() override { delete this; }
  const char* data() const override { return _text.c_str(); }
  std::size_t length() const override { return _text.size(); }
  void assign(const tfd::api::String* other) override { _text.assign(other->data(), other->length()); }

private:
  std::string _text;
};

// The library is installed by the address of this table's header, so the table has static
// lifetime.
TFDLibraryTable g_table;
std::map<const BaseObject*, ContainerData> g_data;
Calls g_calls;

// Looks up without inserting, unlike Data, so a query for an unknown container leaves the map as
// it was.
ContainerData* Find(BaseObject* container) {
  const auto it = g_data.find(container);
  return it == g_data.end() ? nullptr : &it->second;
}

// The call is counted even for an unknown container, whose outputs stay as the caller set them.
void GetContainerTransform(BaseObject* container, Matrix* transform, Vector* boundsMin, Vector* boundsMax) {
  ++g_calls.transform;
  if (const ContainerData* data = Find(container)) {
    *transform = data->voxelTransform;
    *boundsMin = data->boundsMin;
    *boundsMax = data->boundsMax;
  }
}

void GetCacheBasePath(String* path, BaseObject* container) {
  ++g_calls.cachePath;
  if (const ContainerData* data = Find(container)) *path = String(data->cacheFolder.c_str());
}

void GetShaderSettings(BaseObject* container, TFDShaderSettings* settings) {
  ++g_calls.settings;
  const ContainerData* data = Find(container);
  if (!data) return;
  settings->fps = data->fps;
  settings->cameraStepSize = data->cameraStepSize;
  settings->smokeThickness = data->smokeThickness;
  settings->clearSmokeIfAbove = data->clearSmokeIfAbove;
  settings->objectToWorldScale = data->objectToWorldScale;
  // The order here gives the keys of ContainerData::texts their meaning: 0 is
  // smokeColorChannelName, 5 is fireColorChannelName, 9 is fireColorGradient. Keys must stay
  // within 0 to 9, as they index the array directly.
  tfd::api::String* references[10] = {settings->smokeColorChannelName, settings->smokeColorMapping,
                                      settings->smokeOpacityChannelName, settings->smokeUnused,
                                      settings->smokeColorGradient, settings->fireColorChannelName,
                                      settings->fireColorMapping, settings->fireOpacityChannelName,
                                      settings->fireUnused, settings->fireColorGradient};
  for (const auto& [index, text] : data->texts) {
    auto* source = new LibraryText(text);
    references[index]->assign(source);
    // The source dies right after assign, so a receiver that only kept the pointer would be left
    // with a dangling one.
    source->release();
  }
}

Int32 GetCacheFrame(BaseObject* container) {
  ++g_calls.cacheFrame;
  const ContainerData* data = Find(container);
  return data ? data->cacheFrame : 0;
}

}  // namespace

void Install(Int32 version) {
  if (!FindPlugin(kTurbulenceFdContainerId))
    HostTestRegisterForProcess([] {
      return RegisterObjectPlugin(kTurbulenceFdContainerId, String("TurbulenceFD Container"), 0, &BareContainer::Alloc,
                                  String(), nullptr, 0);
    });
  // A fresh table undoes what NullEntry did in an earlier test.
  g_table = TFDLibraryTable();
  g_table.GetContainerTransform = &GetContainerTransform;
  g_table.GetCacheBasePath = &GetCacheBasePath;
  g_table.GetShaderSettings = &GetShaderSettings;
  g_table.GetCacheFrame = &GetCacheFrame;
  g_calls = Calls();
  // Clears the way for the same id, so a test can install again with another version. Container
  // data survives this; only Uninstall forgets it.
  hosttest::RemoveLibrary(TFDLibrary::kLibraryId);
  InstallLibrary(TFDLibrary::kLibraryId, &g_table.header, version, sizeof(g_table));
}

// The counters are left alone until the next Install, so they can still be read afterwards.
void Uninstall() {
  hosttest::RemoveLibrary(TFDLibrary::kLibraryId);
  g_data.clear();
}

BaseObject* AddContainer(BaseDocument* doc, const char* name, const ContainerData& data) {
  BaseObject* container = doc_fixture::AddObject(doc, kTurbulenceFdContainerId, name, nullptr);
  g_data[container] = data;
  return container;
}

// Creates an entry with the default values if the container has none. The reference stays valid
// while other containers are added, up to Uninstall.
ContainerData& Data(BaseObject* container) { return g_data[container]; }

// The offset counts bytes from the start of the table, as offsetof gives it, and must be that of a
// pointer entry.
void NullEntry(std::size_t offset) {
  std::memset(reinterpret_cast<char*>(&g_table) + offset, 0, sizeof(void*));
}

// Only the reported size changes; the pointers stay in place. An entry starting at the offset is
// the first one outside: offset 24 leaves bytes 0 to 23.
void CutTableAt(std::size_t offset) { g_table.header.size = static_cast<Int32>(offset); }

const Calls& CallCounts() { return g_calls; }

}  // namespace tfd_double
