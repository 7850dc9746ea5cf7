// Counterparts of nodes in a copy of a document: the node at the same place in the tree with
// the same type.
#pragma once

class BaseDocument;
class BaseList2D;
class BaseMaterial;
class BaseObject;
class BaseShader;
class BaseTag;
class BaseVideoPost;
class GeListNode;

BaseObject* FindCorrespondingObjectFrom(BaseObject* firstOther, const BaseObject* object);
BaseObject* FindCorrespondingObject(const BaseDocument* other, const BaseObject* object);
GeListNode* FindCounterpartBelow(const GeListNode* ancestor, const GeListNode* node, GeListNode* other);
BaseTag* FindCorrespondingTag(const BaseDocument* other, const BaseTag* tag);
BaseMaterial* FindCorrespondingMaterial(const BaseDocument* other, const BaseMaterial* material);
BaseShader* FindCorrespondingShader(BaseDocument* other, const BaseShader* shader, BaseList2D* owner = nullptr);
BaseVideoPost* FindCorrespondingVideoPost(const BaseDocument* other, const BaseVideoPost* videoPost);
BaseList2D* FindCorrespondingNode(BaseDocument* other, const BaseList2D* node);
