// Preview images of node graphs and the viewport's material exchange.
//
// The host asks a node space for a preview with a request dictionary (keys below); the node
// space's configuration names a provider class, which the host creates by its id
// (PreviewImageProviderClasses), then calls Initialize, and per iteration ComputeIteration
// and TakeOutput (host_testing::RunPreviewImageRequest plays the host). The pixels of an
// output image are a shared PreviewPixelBuffer.
//
// For the viewport the host creates the node space's material exchange class
// (MaterialExchangeClasses) per material, calls Initialize with the material's graph and asks
// GetMaterialParameters for a dictionary of packed material parameters.
//
// Request values that the host's Data has no own type for here are struct values of types
// that this header's helpers make and read: a graph node ("net.maxon.graph.graphnode"), an
// unsigned 32-bit integer ("uint32"), a vector of two 64-bit integers
// ("net.maxon.parametrictype.vec<2,int64>"), a range of 64-bit floats
// ("net.maxon.parametrictype.range<float64>") and the packed material parameter
// ("net.maxon.nodes.datatype.packedmaterialparameter" {value, flag, stamp}). A reader given
// any other type answers the host's type error.
#pragma once
#pragma GCC visibility push(default)
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "c4d_thread.h"
#include "maxon/data.h"
#include "maxon/graph.h"
#include "maxon/materialpreviewtypes.h"
#include "maxon/registration.h"
#include "maxon/result.h"

namespace maxon {

// ---- request keys
inline const Id PREVIEWIMAGEREQUEST_SCENETYPE("net.maxon.nodes.previewimagerequest.scenetype");
inline const Id PREVIEWIMAGEREQUEST_TEXTURESIZE("net.maxon.nodes.previewimagerequest.texturesize");
inline const Id PREVIEWIMAGEREQUEST_FLIPVERTICALLY("net.maxon.nodes.previewimagerequest.flipvertically");
inline const Id PREVIEWIMAGEREQUEST_PROGRESSIONTHRESHOLD("net.maxon.nodes.previewimagerequest.progressionthreshold");
inline const Id PREVIEWIMAGEREQUEST_SUBJECT("net.maxon.nodes.previewimagerequest.subject");
inline const Id PREVIEWIMAGEREQUEST_TEXTUREIDS("net.maxon.nodes.previewimagerequest.textureids");
inline const Id PREVIEWIMAGEREQUEST_URANGE("net.maxon.nodes.previewimagerequest.urange");
inline const Id PREVIEWIMAGEREQUEST_INTENT_GRADIENTBAR("net.maxon.nodes.previewimagerequest.intent_gradientbar");
inline const Id PREVIEWIMAGEREQUEST_INTENT_GRADIENTAVERAGE("net.maxon.nodes.previewimagerequest.intent_gradientaverage");

// ---- request values
Data GraphNodeToData(const GraphNode& node);
Result<GraphNode> GraphNodeFromData(const Data& value);
Data UInt32ToData(UInt32 value);
Result<UInt32> UInt32FromData(const Data& value);
struct IntVector2 {
  Int64 x = 0, y = 0;
};
Data IntVector2ToData(const IntVector2& value);
Result<IntVector2> IntVector2FromData(const Data& value);
struct FloatRange {
  Float64 min = 0.0, max = 0.0;
};
Data FloatRangeToData(const FloatRange& value);
Result<FloatRange> FloatRangeFromData(const Data& value);

// ---- output
// Pixels of four 32-bit floats (red, green, blue, alpha), row after row.
struct PreviewPixelBuffer {
  std::vector<std::array<Float32, 4>> pixels;
};
using PreviewPixelBufferRef = std::shared_ptr<PreviewPixelBuffer>;

// "net.maxon.nodes.datatype.previewimageprovideroutputimage".
struct PreviewImageProviderOutputImage {
  Int64 width = 0;
  Int64 height = 0;
  PreviewPixelBufferRef pixels;
  bool complete = false;
};

// The provider output record: the error, the index of the last completed iteration and the
// number of iterations, a flag, a text and the images by id (a single image under the empty Id).
struct PreviewImageProviderOutput {
  Error error;
  Int64 done = 0;
  Int64 count = 0;
  bool flag = false;
  String text;
  std::map<Id, PreviewImageProviderOutputImage> images;
};

// ---- providers ("net.maxon.nodes.interface.previewimageprovider")
// The job that runs an iteration: JobRef (c4d_thread.h), possibly empty. Initialize gets the
// host's own request, which the provider may write to.
class PreviewImageProviderInterface {
public:
  virtual ~PreviewImageProviderInterface() = default;
  virtual Result<void> Initialize(DataDictionary& request, const Data& argument) = 0;
  virtual Result<void> ComputeIteration(const JobRef& job) = 0;
  virtual Result<PreviewImageProviderOutput> TakeOutput() = 0;
};
using PreviewImageProviderFactory = std::function<std::unique_ptr<PreviewImageProviderInterface>()>;

namespace PreviewImageProviderClasses {
// Registers a provider class under its id; an error when taken.
Result<RegistrationHandle> Register(const Id& classId, PreviewImageProviderFactory factory);
bool IsRegistered(const Id& classId);
// A new provider of the class; an error when no class has the id.
Result<std::unique_ptr<PreviewImageProviderInterface>> Create(const Id& classId);
}  // namespace PreviewImageProviderClasses

// ---- viewport material exchange ("net.maxon.nodes.interface.materialexchangeinterface")
inline const Id PACKEDMATERIALPARAMETER("net.maxon.nodes.datatype.packedmaterialparameter");
struct PackedMaterialParameter {
  Data value;
  bool flag = false;
  UInt64 stamp = 0;
};
Data PackMaterialParameter(const PackedMaterialParameter& parameter);
Result<PackedMaterialParameter> UnpackMaterialParameter(const Data& value);

class MaterialExchangeInterface {
public:
  virtual ~MaterialExchangeInterface() = default;
  virtual Result<void> Initialize(const GraphModelRef& graph, const NodePath& path1, const NodePath& path2) = 0;
  // An empty dictionary without error: no parameters.
  virtual Result<DataDictionary> GetMaterialParameters() = 0;
  virtual Result<void> ConfigureTextureProviderRequest(DataDictionary* request) = 0;
};
using MaterialExchangeFactory = std::function<std::unique_ptr<MaterialExchangeInterface>()>;

namespace MaterialExchangeClasses {
Result<RegistrationHandle> Register(const Id& classId, MaterialExchangeFactory factory);
Result<std::unique_ptr<MaterialExchangeInterface>> Create(const Id& classId);
}  // namespace MaterialExchangeClasses

}  // namespace maxon
#pragma GCC visibility pop
