// Numeric GUI ranges of a renderer parameter (minimum, maximum, slider range, step). A
// parameter descriptor owns at most one record and copies it through Clone.
#pragma once
#include <memory>

#include "c4d.h"

class AbstractGuiProperties {
public:
  virtual ~AbstractGuiProperties() = default;
  // A new record of the same class with equal values.
  virtual std::unique_ptr<AbstractGuiProperties> Clone() const = 0;
  // Writes the ranges into a description's or a GUI's settings: the plain limits, and the
  // copies an array's element GUI reads.
  virtual void WriteTo(BaseContainer& settings) const = 0;
};

class IntGuiProperties : public AbstractGuiProperties {
public:
  std::unique_ptr<AbstractGuiProperties> Clone() const override { return std::make_unique<IntGuiProperties>(*this); }
  // ARRAY_ELEMENT_INT_* beside the plain limits.
  void WriteTo(BaseContainer& settings) const override;

  Int32 minimum = 0;
  Int32 maximum = 0;
  Int32 sliderMinimum = 0;
  Int32 sliderMaximum = 0;
  Int32 step = 1;
};

// A float limit that is none: a minimum or slider minimum of -kNoFloatLimit, a maximum or
// slider maximum of kNoFloatLimit, limits nothing.
inline constexpr double kNoFloatLimit = 1e18;

class FloatGuiProperties : public AbstractGuiProperties {
public:
  std::unique_ptr<AbstractGuiProperties> Clone() const override { return std::make_unique<FloatGuiProperties>(*this); }
  // ARRAY_ELEMENT_FLOAT_* beside the plain limits, and the unit.
  void WriteTo(BaseContainer& settings) const override;

  double minimum = 0.0;
  double maximum = 0.0;
  double sliderMinimum = 0.0;
  double sliderMaximum = 0.0;
  double step = 0.01;
  // The host's four-character unit code ("frea" plain number, "fpct", "fmet", "fdgr").
  Int32 unit = 0;
};
