#include "launch/launch_arguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "launch/file_descriptor.h"

namespace zelto::launch {
namespace {

// The whole file, read with plain system calls: a C++ file stream would first build the locale
// machinery, a noticeable part of a second launch that only hands its links over.
std::string contents_of(const char* path) {
  std::string all;
  const FileDescriptor file(open(path, O_RDONLY | O_CLOEXEC));
  if (file.get() < 0)
    return all;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(file.get(), chunk, sizeof chunk);
    if (got > 0) {
      all.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return all;
    }
  }
}

// The NUL-separated entries of a file under /proc/self.
std::vector<std::string> entries_of(const char* path) {
  const std::string all = contents_of(path);
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < all.size()) {
    const auto end = all.find('\0', start);
    entries.push_back(all.substr(start, end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return entries;
}

}  // namespace

std::vector<std::string> launch_arguments() {
  // The application's entry point takes no arguments of its own; the platform layer reads them
  // where the kernel keeps them.
  return entries_of("/proc/self/cmdline");
}

}  // namespace zelto::launch
