// Errors are values: a single action that can fail returns a Result.
#pragma once

#include <expected>
#include <string>

namespace zelto::shell {

struct Error {
  std::string message;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error{std::move(message)});
}

}  // namespace zelto::shell
