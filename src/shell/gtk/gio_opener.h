// Opens URLs with the user's default applications and reveals files in the file manager, through
// GIO and the session bus.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/opener.h"

namespace zelto::shell::gtk {

// A variable the application set for itself and the engine's processes, and the value (or its
// absence) that the programs it opens get instead: the environment the user started it with.
struct HandedDownVariable {
  std::string name;
  std::optional<std::string> value;
};

class GioOpener final : public Opener {
 public:
  explicit GioOpener(std::vector<HandedDownVariable> handed_down = {})
      : m_handed_down(std::move(handed_down)) {}

  // The URL goes to the handler's command line as one argument; no shell is involved.
  Result<> open_with_default_handler(std::string_view url) override;

  // Asks org.freedesktop.FileManager1 to show the item, without waiting for the answer: a file
  // manager that is slow to start must not block the window.
  Result<> reveal_in_file_manager(const std::filesystem::path& path) override;

 private:
  std::vector<HandedDownVariable> m_handed_down;
};

}  // namespace zelto::shell::gtk
