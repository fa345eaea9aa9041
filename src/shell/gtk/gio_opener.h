// Opens URLs with the user's default applications and reveals files in the file manager, through
// GIO and the session bus.
#pragma once

#include "shell/opener.h"

namespace zelto::shell::gtk {

class GioOpener final : public Opener {
 public:
  // The URL goes to the handler's command line as one argument; no shell is involved.
  Result<> open_with_default_handler(std::string_view url) override;

  // Asks org.freedesktop.FileManager1 to show the item, without waiting for the answer: a file
  // manager that is slow to start must not block the window.
  Result<> reveal_in_file_manager(const std::filesystem::path& path) override;
};

}  // namespace zelto::shell::gtk
