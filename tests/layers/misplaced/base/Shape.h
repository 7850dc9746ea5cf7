/* Only declares its two members: Area is defined in Shape.cpp beside it, Sides in user/User.cpp. */
class Shape {
 public:
  int Area() const;
  int Sides() const;
};
