// Queries on host materials, shaders, element names and containers.
#pragma once
#include <string>
#include "c4d_types.h"

class BaseContainer;
class BaseDocument;
class BaseList2D;
class BaseMaterial;
class BaseShader;
class Filename;
class GvNode;
class MaterialPreviewData;
class String;
enum GvPortIO : Int32;

// Host type ids of the queries.
enum : Int32 {
  kOpenNodeEditorCommand = 465002362,
  kSubstanceAssetNameEntry = 9988000, // String: the name of the asset last relinked
};

bool IsClassicStandardMaterial(const BaseMaterial* material);
bool IsNodeMaterial(const BaseMaterial* material);
// Opens the host's node editor.
void OpenNodeEditor();
bool IsMaterialNameUnique(const String& name, const BaseDocument* doc);
// Sort predicate: the first element's name orders before the second's.
bool NameLess(const BaseList2D* a, const BaseList2D* b);
// The bitmap shader a shader stands for: itself, or for a wrapper shader the bitmap shader of
// the same name among the material's shaders. The bitmap shader is the host's Xbitmap (5833),
// the type the shader translators and the material conversion know; 5682 is the vertex-map tag.
// The vertex-map shader likewise is the host's Xvertexmap (1011137).
BaseShader* GetBitmapShader(BaseShader* shader, const BaseMaterial* material);
BaseShader* FindBitmapShaderByName(const String& name, const BaseMaterial* material);
BaseShader* GetVertexMapShader(BaseShader* shader, const BaseMaterial* material);
BaseShader* FindVertexMapShaderByName(const String& name, const BaseMaterial* material);
// Keeps a Substance shader's asset inside the shader's document: an asset that lives in
// another document is replaced by the document's asset with equal settings, or by a copy
// inserted into the document; with storeName the original asset's name is kept in the
// shader's settings.
void RelinkSubstanceAsset(BaseShader* shader, bool storeName);
// The id of the first port on that side whose description carries the value type dataId;
// -1 when none or for a null node.
Int32 FindGvPortByDataId(GvNode* node, GvPortIO side, Int32 dataId);
// Copies every setting of a material-preview value into another; answers whether the last
// setting was copied.
bool CopyMaterialPreviewData(const MaterialPreviewData& source, MaterialPreviewData& target);
// A host file name as a UTF-8 path, and the same with a needless leading "./" dropped.
std::string FilenameToStdString(const Filename& file);
std::string FilenameToPathString(const Filename& file);
// Depth-first searches over string entries (id 1 skipped): the id of the first equal to text
// (-1 when none), and the first non-empty string.
Int32 FindStringEntryId(const BaseContainer& data, const String& text);
String FirstNonEmptyString(const BaseContainer& data);
// Names of the element's ancestors and the element joined with "/".
String GetObjectPath(const BaseList2D* element);
// Appends a separator line (id 0, empty text) to a menu or cycle container.
void AddMenuSeparator(BaseContainer& menu);
