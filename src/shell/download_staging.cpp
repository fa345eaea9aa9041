#include "shell/download_staging.h"

#include <stdlib.h>  // mkdtemp on Linux
#include <unistd.h>  // mkdtemp on macOS

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "shell/download_names.h"

namespace zelto::shell {
namespace {

// mkdtemp's template: hidden, and named after the application so that a folder left behind by a
// process that was killed mid-download says whose it is.
constexpr std::string_view kStagingFolderTemplate = ".zelto-download-XXXXXX";

Result<std::filesystem::path> make_staging_folder(const std::filesystem::path& folder) {
  const std::string pattern =
      ((folder.empty() ? std::filesystem::path(".") : folder) / kStagingFolderTemplate).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    return fail("cannot create a staging folder in " + folder.string() + ": " +
                std::strerror(errno));
  return std::filesystem::path(buffer.data());
}

}  // namespace

Result<StagedDownload> stage_download(const std::filesystem::path& folder,
                                      std::string_view suggested_name) {
  auto destination = reserve_download_path(folder, suggested_name);
  if (!destination)
    return std::unexpected(destination.error());
  auto staging_folder = make_staging_folder(destination->parent_path());
  if (!staging_folder) {
    std::error_code ignored;
    std::filesystem::remove(*destination, ignored);
    return std::unexpected(staging_folder.error());
  }
  return StagedDownload{.destination = *destination,
                        .staging = *staging_folder / destination->filename()};
}

Result<> complete_staged_download(const StagedDownload& download) {
  std::error_code error;
  // The staged file must be a file of its own: a symbolic link the engine had been tricked into
  // writing would put a link, not the download, at the destination.
  if (std::filesystem::symlink_status(download.staging, error).type() !=
      std::filesystem::file_type::regular)
    return fail("nothing was saved at " + download.staging.string());
  std::filesystem::rename(download.staging, download.destination, error);
  if (error)
    return fail("cannot move " + download.staging.string() + ": " + error.message());
  // The folder is this download's alone: whatever the engine left in it goes too.
  std::filesystem::remove_all(download.staging.parent_path(), error);
  return {};
}

void discard_staged_download(const StagedDownload& download) {
  std::error_code ignored;
  std::filesystem::remove_all(download.staging.parent_path(), ignored);
  std::filesystem::remove(download.destination, ignored);
}

}  // namespace zelto::shell
