// An environment variable set for the length of a scope: the value it had before (or its absence)
// comes back when the scope ends. For settings a library reads once while it initialises, which the
// programs that the application starts later must not inherit. The environment is the process's:
// use it only while no other thread runs.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace zelto::shell::gtk {

class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::string& value) : m_name(std::move(name)) {
    if (const char* before = std::getenv(m_name.c_str()); before != nullptr)
      m_before = before;
    setenv(m_name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (m_before) {
      setenv(m_name.c_str(), m_before->c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_before;
};

}  // namespace zelto::shell::gtk
