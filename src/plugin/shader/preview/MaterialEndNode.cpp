// The module initialisation of the node space: the material end node and the node space.
#include <memory>

#include "c4d_general.h"
#include "maxon/application.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/nodespaces.h"
#include "maxon/serialization.h"
#include "ox/types.h"
#include "plugin/shader/preview/PreviewComponentClasses.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/graph/NodeGraphTypes.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/NodeTemplates.h"
#include "plugin/shader/node/OstrelImportAdapter.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"
#include "plugin/shader/node/OstrelMaterialNodeSpace.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/node/RampDescriptionFinalizers.h"
#include "plugin/shader/node/OstrelNodeSystemClass.h"
#include "plugin/util/logging/Logging.h"

namespace {

namespace ids = NodeSpaceRegistrationIds;

// The plug-in's module, as its entry declares it to the host.
const maxon::Id kThisModule("com.quandrel.tamrik");

// Holds the address of the id, not a copy, so the static table below does not need the id objects
// to be constructed before it. The ids are first read when the end node is described.
struct RootPort {
  const maxon::Id* id;
  const char* label;
  Int32 typeCode;
};
// The ports are added in this order. The type code decides both the data type and the control of a
// port.
const RootPort kRootPorts[] = {
    {&NodeSpaceIds::SHADER, "shader", OX_TYPE_CLOSURE},
    {&NodeSpaceIds::DISPLACEMENT, "displacement", OX_TYPE_RGBA},
    {&NodeSpaceIds::VIEWPORT, "viewport", OX_TYPE_CLOSURE},
    {&NodeSpaceIds::ALPHA, "alpha (stacking)", OX_TYPE_RGBA},
};

// Unlike RootPort this carries a default value, so its table is built inside DescribeEndNode at
// run time rather than as a static.
struct SettingsAttribute {
  const maxon::Id* id;
  const char* label;
  Int32 typeCode;
  maxon::Data defaultValue;
};

// Registers a database object with the host; the registration is released with the module.
maxon::Result<void> RegisterDatabase(const maxon::Id& databaseId,
                                     std::shared_ptr<const OstrelDescriptionDatabase> database) {
  // Registration comes first and the release handle second, so a database that the host refused is
  // never unregistered.
  if (maxon::Result<void> registered =
          maxon::DataDescriptionDefinitionDatabaseInterface::RegisterDatabase(databaseId, std::move(database));
      !registered)
    return registered;
  // The id is captured by value because the handle runs long after the reference passed in may
  // have ended.
  OstrelNodeSpace::GetInstance()->AddRegistration(maxon::RegistrationHandle(
      [databaseId] { (void)maxon::DataDescriptionDefinitionDatabaseInterface::UnregisterDatabase(databaseId); }));
  return maxon::OK;
}

// The builder works on a current item: SetGuiId and SetData take no port id and apply to the port
// just added, up to its Finalize. Keep these calls between AddPort and Finalize. An error returns
// at once, before anything is stored by the last call.
maxon::Result<void> DescribeEndNode(OstrelNodeBuilder& builder) {
  builder.StartNode(NodeSpaceIds::MATERIAL);
  builder.previewPortPending = true;
  if (auto done = builder.SetExportedString(maxon::String("Ostrel Material")); !done) return done;
  if (auto done = builder.SetMenuCategory(ids::CATEGORY_MATERIAL); !done) return done;
  for (const RootPort& port : kRootPorts) {
    if (auto done = builder.AddPort(kPortKindInput, *port.id, maxon::String(port.label),
                                    DataTypeIdForParamType(port.typeCode), true);
        !done)
      return done;
    // A closure has no value to edit by hand, so its port gets the link control; the RGBA ports
    // get the control of their type.
    const maxon::Id gui = port.typeCode == OX_TYPE_CLOSURE ? NodeSpaceIds::HOST_UI_LINKEDPORT : GuiIdForParamType(port.typeCode);
    if (auto done = builder.SetGuiId(gui); !done) return done;
    // Compares the ids themselves, not the pointers in the table. Alpha is the one root port with
    // a default set here: black with an alpha component of 1.
    if (*port.id == NodeSpaceIds::ALPHA)
      if (auto done = builder.SetData(maxon::Data(maxon::ColorA{0.0, 0.0, 0.0, 1.0})); !done) return done;
    if (auto done = builder.Finalize(); !done) return done;
  }
  const maxon::Id group("settings_group");
  // The settings below name this group as their parent, so its id must stay the same in both
  // places.
  if (auto done = builder.AddGroup(group, maxon::String("Ostrel"), maxon::Id(), maxon::CString(), maxon::CString(), 1,
                                   false, true, true);
      !done)
    return done;
  // Each default has to hold the type its code announces, which is why the scale is spelled as a
  // Float64.
  const SettingsAttribute attributes[] = {
      {&NodeSpaceIds::RENDER_PREVIEW, "Render Preview", OX_TYPE_BOOLEAN, maxon::Data(true)},
      {&NodeSpaceIds::RENDER_SHADER_PREVIEWS, "Render Shader Previews", OX_TYPE_BOOLEAN, maxon::Data(true)},
      {&NodeSpaceIds::VIEWPORT_PREVIEW, "Viewport Preview", OX_TYPE_BOOLEAN, maxon::Data(true)},
      {&NodeSpaceIds::PREVIEW_SCALE, "Preview Scale", OX_TYPE_FLOAT, maxon::Data(Float64(1.0))},
  };
  for (const SettingsAttribute& attribute : attributes)
    if (auto done = builder.AddAttribute(*attribute.id, maxon::String(attribute.label), attribute.typeCode,
                                         group, attribute.defaultValue);
        !done)
      return done;
  return builder.StoreNodeDescriptions();
}

// Registers the parts of the node space in order of dependence: import adapter, ramp finalizers,
// preview classes, end node, shipped descriptions and lastly the node space itself. It stops at
// the first error; handles already given to the node space object stay there and are not rolled
// back here.
maxon::Result<void> DescribeAndRegister() {
  OstrelNodeSpace* nodeSpace = OstrelNodeSpace::GetInstance();
  // Graphs written by this module carry its version; older ones are upgraded when read.
  maxon::Result<maxon::RegistrationHandle> adapter =
      maxon::ImportAdapters::Register(ids::IMPORT_ADAPTER, std::make_shared<OstrelImportAdapter>());
  if (!adapter) return adapter.GetError();
  nodeSpace->AddRegistration(std::move(adapter).GetValue());
  std::vector<maxon::RegistrationHandle> finalizers;
  const maxon::Result<void> finalizing = RegisterRampDescriptionFinalizers(finalizers);
  // The handles are handed over before the result is checked, so finalizers registered ahead of a
  // failure are still released with the others.
  for (maxon::RegistrationHandle& handle : finalizers) nodeSpace->AddRegistration(std::move(handle));
  if (!finalizing) return finalizing;
  if (auto done = RegisterPreviewComponentClasses(); !done) return done;

  // One class object is shared by the node space object, the lazily registered end node and the
  // material node space.
  auto nodeSystemClass = std::make_shared<const OstrelNodeSystemClass>();
  nodeSpace->SetNodeSystemClass(nodeSystemClass);

  auto endNodes = std::make_shared<OstrelDescriptionDatabase>(ids::ENDNODES_DATABASE);
  {
    // The builder holds a plain pointer to the database. The inner scope ends it before the
    // database is shared with the host as a const object.
    OstrelNodeBuilder builder(endNodes.get());
    if (auto done = DescribeEndNode(builder); !done) return done;
  }
  if (auto done = RegisterLazyNode(NodeSpaceIds::MATERIAL, nodeSystemClass); !done) return done;
  if (auto done = RegisterDatabase(ids::ENDNODES_DATABASE, endNodes); !done) return done;

  // The descriptions shipped as files: "nodes" of the module's resources, where the host keeps them.
  maxon::Result<maxon::Url> resources =
      maxon::Application::PrivateGetUrl(maxon::APPLICATION_URL_MODULE_RESOURCES, kThisModule);
  if (!resources) return resources.GetError();
  if (auto done = maxon::DataDescriptionDefinitionDatabaseInterface::RegisterDatabaseWithUrl(
          ids::RESOURCE_DATABASE, resources.GetValue().Append(maxon::String("nodes")), maxon::String());
      !done)
    return done;
  // This database is noted by a flag; the ones registered through RegisterDatabase above get a
  // release handle instead.
  nodeSpace->SetResourceDatabaseRegistered();

  maxon::Result<maxon::LanguageRef> language = maxon::FindLanguage(DescriptionKeys::STRINGS);
  // Loading asks the host's databases for the description, so it comes after they are registered.
  // A language that is not found is no error and falls back to an empty reference, but a
  // description that cannot be loaded ends the registration.
  maxon::Result<maxon::DataDescriptionDefinition> description = maxon::DataDescriptionDefinitionDatabaseInterface::LoadDescription(
      maxon::DATADESCRIPTION_CATEGORY_DATA, language ? language.GetValue() : maxon::LanguageRef(), NodeSpaceIds::NODESPACE);
  if (!description) return description.GetError();
  auto space = std::make_shared<OstrelMaterialNodeSpace>();
  // Init comes before Register, so the host does not get to see a space without its description
  // and class.
  if (auto done = space->Init(description.GetValue(), nodeSystemClass); !done) return done;
  maxon::Result<maxon::RegistrationHandle> registered = maxon::MaterialNodeSpaces::Register(NodeSpaceIds::NODESPACE, space);
  if (!registered) return registered.GetError();
  nodeSpace->SetNodeSpaceRegistration(std::move(registered).GetValue());
  return maxon::OK;
}

}  // namespace

// Reports a failure in the log and in the host's diagnostics, then still returns it, so the caller
// decides whether loading goes on. The log text says "LoadResources", not this method's name.
maxon::Result<void> OstrelNodeSpace::DescribeMaterialNode() {
  maxon::Result<void> done = DescribeAndRegister();
  if (!done) {
    LogErrorResult(done.GetError(), "LoadResources failed");
    done.GetError().DiagOutput();
  }
  return done;
}
