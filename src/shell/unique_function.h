// A callable that owns what it holds and can be moved but not copied: the type of the routines and
// hooks the application hands to the shell, which capture things they own (the download hook its
// table of destinations).
//
// The standard's std::move_only_function would do, but the libc++ that Apple's toolchains ship has
// none, and the shell interface has to compile there too. One small implementation serves every
// platform, so the code that runs on a Mac is the code the tests here run.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace zelto::shell {

template <class Signature>
class UniqueFunction;

template <class R, class... Args>
class UniqueFunction<R(Args...)> {
 public:
  UniqueFunction() = default;
  UniqueFunction(std::nullptr_t) {}

  // Takes `callable` over; a null function pointer makes an empty function, as with
  // std::move_only_function.
  template <class F>
  requires(!std::same_as<std::remove_cvref_t<F>, UniqueFunction> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) UniqueFunction(F&& callable) {
    using Stored = std::decay_t<F>;
    // A function itself (not a pointer to one) is never null.
    if constexpr (std::is_pointer_v<std::remove_cvref_t<F>> ||
                  std::is_member_pointer_v<std::remove_cvref_t<F>>) {
      if (callable == nullptr)
        return;
    }
    m_callable = std::make_unique<Holder<Stored>>(std::forward<F>(callable));
  }

  UniqueFunction(UniqueFunction&&) noexcept = default;
  UniqueFunction& operator=(UniqueFunction&&) noexcept = default;
  UniqueFunction(const UniqueFunction&) = delete;
  UniqueFunction& operator=(const UniqueFunction&) = delete;
  ~UniqueFunction() = default;

  UniqueFunction& operator=(std::nullptr_t) {
    m_callable.reset();
    return *this;
  }

  explicit operator bool() const { return m_callable != nullptr; }

  // Calling an empty function is a defect of the caller, as it is for std::move_only_function.
  R operator()(Args... args) { return m_callable->call(std::forward<Args>(args)...); }

 private:
  struct Callable {
    virtual ~Callable() = default;
    virtual R call(Args&&... args) = 0;
  };

  template <class F>
  struct Holder final : Callable {
    template <class G>
    explicit Holder(G&& callable) : stored(std::forward<G>(callable)) {}
    R call(Args&&... args) override {
      if constexpr (std::is_void_v<R>) {
        std::invoke(stored, std::forward<Args>(args)...);
      } else {
        return std::invoke(stored, std::forward<Args>(args)...);
      }
    }
    F stored;
  };

  std::unique_ptr<Callable> m_callable;
};

}  // namespace zelto::shell
