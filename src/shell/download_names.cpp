/*
 * Chooses where a download is saved and claims its name on disk. reserve_download_path cleans the
 * suggestion with safe_file_name, then tries it and its numbered_name variants until an exclusive
 * create succeeds. The file system is the only shared state: the create is both the test and the
 * claim, so concurrent downloads need no lock. downloads_folder can return an empty path, which
 * reserve_download_path takes as the working folder.
 */
#include "shell/download_names.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace zelto::shell {
namespace {

std::optional<std::filesystem::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home);
  }
  // getpwuid_r with a buffer of the size the system suggests.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with a null `found`, so both are tested. The entry's strings
  // live in `buffer`, hence the copy into a path before returning.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path downloads_folder() {
  if (auto home = home_folder())
    return *home / "Downloads";
  std::error_code error;
  auto working = std::filesystem::current_path(error);
  if (!error)
    return working;
  return {};
}

std::string numbered_name(std::string_view name, unsigned counter) {
  const auto dot = name.find('.');
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);
  std::string numbered(stem);
  numbered += " (";
  numbered += std::to_string(counter);
  numbered += ')';
  numbered += extension;
  return numbered;
}

std::string safe_file_name(std::string_view suggested) {
  const auto slash = suggested.find_last_of('/');
  std::string name(slash == std::string_view::npos ? suggested : suggested.substr(slash + 1));
  // Erased before the tests below, so that a "." followed by a NUL is still caught; a NUL left in
  // would also end the name early in open().
  std::erase(name, '\0');
  if (name.empty() || name == "." || name == "..")
    return "download";
  return name;
}

Result<std::filesystem::path> reserve_download_path(const std::filesystem::path& folder,
                                                    std::string_view suggested_name) {
  std::error_code error;
  // The error is dropped because open() below fails and reports the reason if the folder is
  // unusable.
  if (!folder.empty())
    std::filesystem::create_directories(folder, error);

  const std::string name = safe_file_name(suggested_name);
  for (unsigned counter = 0;; ++counter) {
    const std::string candidate = counter == 0 ? name : numbered_name(name, counter);
    std::filesystem::path path =
        folder.empty() ? std::filesystem::path(candidate) : folder / candidate;
    // O_EXCL fails on anything already there, a dangling symbolic link included.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another number; a missing folder or denied permission ends the
    // search at once.
    if (errno != EEXIST) {
      return fail("cannot create " + path.string() + ": " + std::strerror(errno));
    }
    if (counter == 1'000'000)
      return fail("no free name for " + name);
  }
}

}  // namespace zelto::shell
