// Takes: variants of a document's settings, in a tree below the main take.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include "c4d_baselist.h"

enum : Int32 { Otake = 431000055 };

class BaseTake : public BaseList2D {
public:
  static BaseTake* Alloc();
  static void Free(BaseTake*& take);
  BaseTake* GetNext() const { return static_cast<BaseTake*>(_next); }
  BaseTake* GetUp() const { return static_cast<BaseTake*>(_up); }
  BaseTake* GetDown() const { return static_cast<BaseTake*>(_down); }
  Bool IsMain() const { return !_up && !_prev; }

protected:
  explicit BaseTake(Int32 type) : BaseList2D(type, Otake) {}
  C4DAtom* MakeEmptyCopy() const override;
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
  // False when the take is not part of this take tree.
  Bool SetCurrentTake(BaseTake* take);
  // A new take named name below parent (the main take when null).
  BaseTake* AddTake(const String& name, BaseTake* parent = nullptr);

private:
  BaseTake* _main;
  BaseTake* _current = nullptr;
};
#pragma GCC visibility pop
