// The opener on macOS: URLs go to the default application through /usr/bin/open, files are shown
// selected in Finder.
#pragma once

#include "shell/opener.h"

namespace zelto::shell::mac {

class MacOpener final : public Opener {
 public:
  // Runs `/usr/bin/open -- URL` and waits for it: the URL is one argument that cannot be taken
  // for an option, and a failure (no application for the scheme) comes back as an error.
  Result<> open_with_default_handler(std::string_view url) override;

  // Resolves the path (every symbolic link; fails when nothing is there) and asks the workspace to
  // bring a Finder window forward with the item selected. It does not wait for Finder.
  Result<> reveal_in_file_manager(const std::filesystem::path& path) override;
};

}  // namespace zelto::shell::mac
