// Hands URLs and files to the user's other applications.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace zelto::shell {

class Opener {
 public:
  virtual ~Opener() = default;

  // Opens `url` with the user's default application for its scheme. The URL reaches that
  // application as one argument that cannot be taken for an option.
  virtual Result<> open_with_default_handler(std::string_view url) = 0;

  // Shows the file, selected, in the file manager. Fails when nothing exists at `path`.
  virtual Result<> reveal_in_file_manager(const std::filesystem::path& path) = 0;
};

// Registers the opener with the application builder; without it the application's opener refuses
// every request. The opener offers no page-side link script: it would turn link clicks into bridge
// requests, which the bridge refuses, so such clicks would open nothing.
struct OpenerModule {};

// The opener of an application that may open nothing.
class RefusingOpener final : public Opener {
 public:
  explicit RefusingOpener(std::string reason) : m_reason(std::move(reason)) {}
  Result<> open_with_default_handler(std::string_view) override { return fail(m_reason); }
  Result<> reveal_in_file_manager(const std::filesystem::path&) override { return fail(m_reason); }

 private:
  std::string m_reason;
};

}  // namespace zelto::shell
