// Hands URLs and files to the user's other applications.
#pragma once

#include <filesystem>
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

// How the opener module is registered with the application builder.
struct OpenerModule {
  // A page script that turns certain link clicks into bridge requests to open the link. The
  // bridge refuses those requests, so with the script on such clicks would open nothing.
  bool link_script = false;
};

}  // namespace zelto::shell
