// A class whose drawing is defined above it, as its header says (user/StageDrawing.cpp).
class Stage {
 public:
  int Draw() const;
  int Clear() const;
};
