// The node system's instantiation of the space's templates: after the host built a node from
// its template, the material end node and every shader node get their colour, their preview
// flag and icon, and the ports only known at instantiation: the parameters of an OSL node's
// compiled code, the toon shader's light inputs and the Substance shader's channel choice.
#pragma once
#include "maxon/nodesystem.h"

// Finishes root, a node of templateId that the host instantiated; arguments hold the values
// of the node's template parameters. Runs the host's default instantiation of the class
// first. A failure is logged ("Ostrel node system instantiate failed (<template id>)") and
// returned.
maxon::Result<void> InstantiateNode(const maxon::NodeSystemClass& nodeSystem, const maxon::GraphNode& root,
                                    const maxon::Id& templateId, const maxon::DataDictionary& arguments);
// Logs a failed instantiation of templateId ("Ostrel node system instantiate failed (<id>)",
// the host's error text after it) and hands the error back as the result.
maxon::Error ReportNodeSystemInstantiateFailure(const maxon::Id& templateId, const maxon::Error& error);
// The OSL node's ports: "code" becomes a template parameter; its code, compiled, gives the
// input and output ports; each input then feeds each output inside the node; the compile's
// errors and status go onto the node. A node without a "code" port is left alone.
maxon::Result<void> AddOslNodePorts(const maxon::GraphNode& root, const maxon::DataDictionary& arguments);
