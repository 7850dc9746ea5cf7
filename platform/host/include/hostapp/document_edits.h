// Edits files: the edits a user makes to a document, one after another, written in the terms
// of the document's JSON form (platform/host/README.md, "Edits files"). The reader checks the
// form only; names are looked up when an edit is applied (an earlier edit may add the object
// a later one names).
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "c4d_types.h"

#pragma GCC visibility push(default)
namespace hostapp {

struct DocumentEdit {
  enum class Kind {
    kParameters,  // parameter values of an object, material, render settings or video post
    kMove,        // an object's position, rotation or scale (local, as the document form has them)
    kHide,        // an object's editor and render visibility
    kAdd,         // a new object (the "objects" form), optionally under a parent
    kDelete,      // an object and its children
    kMaterial,    // the material an object's texture tag links
    kCamera,      // the camera the interactive-render window renders through (its camera list)
    kAov,         // the AOV the interactive-render window shows (its AOV menu)
    kWindow,      // what the user does in the open windows: steps of an answers file
    kUndo,        // takes the document's last undo step back (the host's Undo)
    kRedo,        // makes the last undone step again (the host's Redo)
    kFrame,       // the document's current frame (the time slider)
    kPorts,       // input ports of a node of a node material's graph (the node editor's attributes)
    kConnect,     // a connection in a node material's graph (a wire the user drags in the node editor)
    kUserData,    // a user data entry added to an element (the user data manager), with its value
    kSubstance,   // a Substance asset's inputs changed (its manager): what its outputs render
    kCommand,     // a command the user chooses from the host's menus (CallCommand)
    kFile,        // a file on disk that another program writes anew (a picture saved from a paint program)
    kStoreAsset,  // an object or material saved as an asset of the user's preferences repository
    kDropAsset,   // an object or material asset dragged from the asset browser into the document
  };
  Kind kind = Kind::kParameters;
  std::string where;  // "edits[i]", for messages

  std::string object;      // the object edited (or the parent of an added one)
  std::string material;    // the material edited or assigned
  std::string shader;      // kParameters: a shader of that material (at any depth) edited in its place
  std::string renderData;  // the render settings edited (empty: the active ones)
  std::optional<Int32> videoPost;  // a video post of those render settings, by type
  std::string parameters;  // the "parameters" object, as JSON text
  std::string added;       // the added object, as JSON text
  std::optional<std::vector<Float>> position, rotation, scale;  // rotation in degrees (heading, pitch, bank)
  bool hidden = true;
  std::string camera;
  std::string aov;
  std::string steps;  // kWindow: the "steps" list of an answers file, as JSON text
  Int32 frame = 0;    // kFrame
  std::string node;   // kPorts: the node, by its id or its name
  std::vector<std::string> from, to;  // kConnect: node (id or name) and port ids of the output and of the input
  std::string ports;  // kPorts: the "ports" object, as JSON text
  std::string userData;  // kUserData: the entry, as a document's "userData" list holds it, as JSON text
  std::string substance;  // kSubstance: the asset, by its name
  std::vector<std::pair<Int32, std::vector<Float>>> outputs;  // kSubstance: output uid → the colour it renders now
  Int32 command = 0;      // kCommand: the command's id
  std::string file;       // kFile: the file written
  std::string source;     // kFile: the file whose contents it takes
  std::string asset;      // kStoreAsset, kDropAsset: the asset, by its name
};

class DocumentEditsFile {
 public:
  static constexpr double kDefaultTimeoutSeconds = 60.0;

  // Reads the edits from a JSON text; false with the reason (naming the place, such as
  // "edits[1].edit: unknown edit kind \"spin\"") when it does not fit the form.
  bool Parse(const std::string& text, std::string* error);
  // The same for a file.
  bool Load(const std::string& path, std::string* error);

  const std::vector<DocumentEdit>& Edits() const { return edits_; }
  // How long one render may take to settle.
  double TimeoutSeconds() const { return timeoutSeconds_; }

 private:
  std::vector<DocumentEdit> edits_;
  double timeoutSeconds_ = kDefaultTimeoutSeconds;
};

}  // namespace hostapp
#pragma GCC visibility pop
