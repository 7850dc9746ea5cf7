// Sets (or, with a null value, removes) an environment variable for the life of the object
// and puts the previous state back afterwards.
#pragma once

#include <cstdlib>
#include <string>

class ScopedEnvironment
{
public:
  ScopedEnvironment(const char* name, const char* value) : name_(name)
  {
    if (const char* old = std::getenv(name))
    {
      old_ = old;
      hadOld_ = true;
    }
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnvironment()
  {
    if (hadOld_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  std::string name_;
  std::string old_;
  bool hadOld_ = false;
};
