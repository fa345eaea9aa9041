#include "shell/mac/mac_opener.h"

#import <AppKit/AppKit.h>

#include <string>
#include <system_error>

#include "shell/mac/cocoa_text.h"
#include "shell/system_command.h"

namespace zelto::shell::mac {
namespace {

constexpr const char* kOpenCommand = "/usr/bin/open";

}  // namespace

Result<> MacOpener::open_with_default_handler(std::string_view url) {
  return run_command(kOpenCommand, {"--", std::string(url)});
}

Result<> MacOpener::reveal_in_file_manager(const std::filesystem::path& path) {
  std::error_code error;
  const auto canonical = std::filesystem::canonical(path, error);
  if (error)
    return fail(path.string() + ": " + error.message());
  NSURL* file = [NSURL fileURLWithPath:to_ns(canonical.string())];
  [[NSWorkspace sharedWorkspace] activateFileViewerSelectingURLs:@[ file ]];
  return {};
}

}  // namespace zelto::shell::mac
