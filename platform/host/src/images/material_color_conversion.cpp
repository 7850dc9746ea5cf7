// The host's material colour conversion library (450000274) through OpenColorIO.
#include "c4d_materialcolorconversion.h"

#include <OpenColorIO/OpenColorIO.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_hosttypes.h"
#include "host_testing_colorconversion.h"
#include "elements/libraries_internal.h"

namespace OCIO = OCIO_NAMESPACE;

// One conversion set up by NewContext: the processor to apply, and a record that serves as
// template for each converted material's log entry.
struct MaterialColorConversion {
  hosttest::MaterialColorConversionRecord setup;
  OCIO::ConstCPUProcessorRcPtr processor;
};

namespace {

// The colours of the host's standard material that conversions change.
constexpr Int32 kStandardColors[] = {MATERIAL_COLOR_COLOR, MATERIAL_LUMINANCE_COLOR, MATERIAL_TRANSPARENCY_COLOR};

// Every successful ConvertMaterial call adds a record here, whatever context it used; the hosttest
// functions read and clear it.
struct Log {
  std::mutex mutex;
  std::vector<hosttest::MaterialColorConversionRecord> records;
};

Log& TheLog() {
  static Log log;
  return log;
}

std::string ConfigFile(const BaseDocument* doc) { return doc->GetOcioConfigFile(true).GetString().GetUtf8(); }

// Returns a context that the caller must give back to FreeContext, or null when there is no
// document, no configuration file, or no processor between the two spaces.
MaterialColorConversion* NewContext(const BaseDocument* doc, const String& from, const String& to,
                                    const String& renderingSpace, const String& display, const String& view,
                                    const String& thumbnailView, Bool flag) {
  if (!doc) return nullptr;
  const std::string file = ConfigFile(doc);
  if (file.empty()) return nullptr;
  auto context = std::make_unique<MaterialColorConversion>();
  try {
    const OCIO::ConstConfigRcPtr config = OCIO::Config::CreateFromFile(file.c_str());
    // Only from and to decide the conversion; the remaining names and the flag just go into the
    // record.
    context->processor = config->getProcessor(from.GetUtf8().c_str(), to.GetUtf8().c_str())->getDefaultCPUProcessor();
  } catch (const OCIO::Exception&) {
    return nullptr;
  }
  context->setup = {std::string(), from.GetUtf8(), to.GetUtf8(), renderingSpace.GetUtf8(), display.GetUtf8(),
                    view.GetUtf8(), thumbnailView.GetUtf8(), flag};
  return context.release();
}

// Changes the material's colours in place, so a second call on the same material converts them
// again. Materials of other types keep their colours but are still recorded and return true.
Bool ConvertMaterial(MaterialColorConversion* context, BaseMaterial* material) {
  if (!context || !material) return false;
  if (material->GetType() == Mmaterial) {
    BaseContainer* data = material->GetDataInstance();
    for (Int32 id : kStandardColors) {
      // Skips ids that hold no vector, so the conversion does not add colours to the material.
      if (data->GetType(id) != DA_VECTOR) continue;
      const Vector colour = data->GetVector(id);
      // applyRGB works on three floats in place, so the colour is narrowed here and written back
      // afterwards.
      float rgb[3] = {static_cast<float>(colour.x), static_cast<float>(colour.y), static_cast<float>(colour.z)};
      context->processor->applyRGB(rgb);
      data->SetVector(id, Vector(rgb[0], rgb[1], rgb[2]));
    }
  }
  // Copied so that the context stays reusable for further materials.
  hosttest::MaterialColorConversionRecord record = context->setup;
  record.material = material->GetName().GetUtf8();
  const std::lock_guard lock(TheLog().mutex);
  TheLog().records.push_back(std::move(record));
  return true;
}

void FreeContext(MaterialColorConversion* context) { delete context; }

}  // namespace

// The function table is filled once, on the first call, and shared by all callers. Any other id
// gives null, which lets a lookup move on to other libraries.
C4DLibrary* FindMaterialColorConversionLibrary(Int32 id) {
  static MaterialColorConversionLibrary library = [] {
    MaterialColorConversionLibrary made;
    made.NewContext = &NewContext;
    made.ConvertMaterial = &ConvertMaterial;
    made.FreeContext = &FreeContext;
    made.size = static_cast<Int32>(sizeof(MaterialColorConversionLibrary));
    made.version = 1;
    return made;
  }();
  return id == ID_MATERIAL_COLOR_CONVERSION_LIBRARY ? &library : nullptr;
}

// Returns a copy, so the caller can read it while further conversions are logged.
std::vector<hosttest::MaterialColorConversionRecord> hosttest::MaterialColorConversions() {
  const std::lock_guard lock(TheLog().mutex);
  return TheLog().records;
}

void hosttest::ClearMaterialColorConversions() {
  const std::lock_guard lock(TheLog().mutex);
  TheLog().records.clear();
}
