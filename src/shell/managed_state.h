// Application-wide state that the shell keeps for the application: one instance per type, found
// by its type. Each type guards itself (a mutex inside), since managed state must be safe to
// reach from any thread.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace zelto::shell {

class ManagedState {
 public:
  // Registers `value`; returns false (and keeps the first) when the type is already registered.
  template <class T>
  bool manage(std::unique_ptr<T> value) {
    return m_states.try_emplace(typeid(T), std::shared_ptr<void>(std::move(value))).second;
  }

  // The registered instance, or nullptr when none is registered.
  template <class T>
  T* find() const {
    auto it = m_states.find(typeid(T));
    return it == m_states.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_states;
};

}  // namespace zelto::shell
