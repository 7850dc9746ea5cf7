// maxon::Error and maxon::Result<T>: a value or an error that carries a text.
#pragma once
#pragma GCC visibility push(default)
#include <optional>
#include <utility>
#include "maxon/string.h"

namespace maxon {

class Error {
public:
  Error() = default;  // no error
  explicit Error(const String& message) : _message(message), _set(true) {}
  bool IsError() const { return _set; }
  explicit operator bool() const { return _set; }
  const String& GetMessage() const { return _message; }
  // The error's text form ("" when there is no error).
  String ToString() const { return _message; }
  // Writes the error's text as one line to the host's diagnostic output, the developers'
  // channel beside the console (nothing when there is no error).
  void DiagOutput() const;

private:
  String _message;
  bool _set = false;
};

struct OkType {};
inline constexpr OkType OK{};

template <typename T>
class Result {
public:
  Result(const T& value) : _value(value) {}
  Result(T&& value) : _value(std::move(value)) {}
  Result(const Error& error) : _error(error) {}

  bool IsOk() const { return _value.has_value(); }
  explicit operator bool() const { return IsOk(); }
  const Error& GetError() const { return _error; }
  const T& GetValue() const& { return *_value; }
  T&& GetValue() && { return std::move(*_value); }
  T GetValueOr(const T& fallback) const { return _value ? *_value : fallback; }

private:
  std::optional<T> _value;
  Error _error;
};

template <>
class Result<void> {
public:
  Result() = default;
  Result(OkType) {}
  Result(const Error& error) : _error(error) {}
  bool IsOk() const { return !_error.IsError(); }
  explicit operator bool() const { return IsOk(); }
  const Error& GetError() const { return _error; }

private:
  Error _error;
};

}  // namespace maxon
#pragma GCC visibility pop
