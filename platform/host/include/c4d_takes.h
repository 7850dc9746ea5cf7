// Takes: variants of a document's settings, in a tree below the main take. A take overrides
// parameters of the document's elements; the document shows the current take's values, those
// of the takes above it first, and the main take keeps the values they replaced.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <vector>
#include "c4d_basecontainer.h"
#include "c4d_baselist.h"

class AliasTrans;
class TakeData;

enum : Int32 { Otake = 431000055 };

// The values one take gives one element's parameters, by parameter id.
class BaseOverride {
public:
  explicit BaseOverride(BaseList2D* node) { _node.SetLink(node); }
  // The element whose parameters this overrides; null once it is gone.
  BaseList2D* GetSceneNode() const { return _node.ForceGetLink(); }
  // Overrides hold parameters of one level (a container parameter is overridden whole).
  Bool IsOverriddenParam(const DescID& id) const;
  const BaseContainer& GetValues() const { return _values; }
  BaseContainer& GetValuesInstance() { return _values; }

private:
  BaseLink _node;
  BaseContainer _values;
};

class BaseTake : public BaseList2D {
public:
  static BaseTake* Alloc();
  static void Free(BaseTake*& take);
  BaseTake* GetNext() const { return static_cast<BaseTake*>(_next); }
  BaseTake* GetUp() const { return static_cast<BaseTake*>(_up); }
  BaseTake* GetDown() const { return static_cast<BaseTake*>(_down); }
  Bool IsMain() const { return !_up && !_prev; }

  // The take's override of node; null when the take leaves the node's parameters alone.
  BaseOverride* FindOverride(TakeData* takeData, BaseList2D* node) const;
  // Gives the parameter id of node overrideValue in this take; when the take is in force (the
  // current take or one above it) the document shows the value at once.
  BaseOverride* FindOrAddOverrideParam(TakeData* takeData, BaseList2D* node, const DescID& id,
                                       const GeData& overrideValue);
  Int32 GetOverrideCount() const { return static_cast<Int32>(_overrides.size()); }
  BaseOverride* GetOverride(Int32 index) const;

protected:
  explicit BaseTake(Int32 type) : BaseList2D(type, Otake) {}
  C4DAtom* MakeEmptyCopy() const override;

private:
  friend class TakeData;
  std::vector<std::unique_ptr<BaseOverride>> _overrides;
};

class TakeData {
public:
  TakeData();
  ~TakeData();
  TakeData(const TakeData&) = delete;
  TakeData& operator=(const TakeData&) = delete;

  BaseTake* GetMainTake() const { return _main; }
  // The current take (the main take until another is chosen).
  BaseTake* GetCurrentTake() const { return _current ? _current : _main; }
  // Makes take the current one: the elements get back the main take's values, then the
  // overrides of the takes from the main take down to take, each replacing those above it.
  // False when the take is not part of this take tree.
  Bool SetCurrentTake(BaseTake* take);
  // A new take named name below parent (the main take when null).
  BaseTake* AddTake(const String& name, BaseTake* parent = nullptr);
  // The take tree for a copy of the document: each override of the copy of its element
  // (trans knows the copies; an override of an element not copied is left out).
  std::shared_ptr<TakeData> CopyFor(AliasTrans* trans) const;

private:
  BaseTake* _main;
  BaseTake* _current = nullptr;
};
#pragma GCC visibility pop
