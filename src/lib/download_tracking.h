// Remembers where each download goes, and shows each one that finished in the file manager.
#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "shell/app_handle.h"
#include "shell/window_builder.h"
#include "url/url.h"

namespace zelto {

// Download URL → destination proposed when the download was requested. Keys compare by their
// serialization. One entry per URL: a newer request replaces the older destination.
class DownloadDestinations {
 public:
  void insert(const url::Url& download, std::filesystem::path destination);
  std::optional<std::filesystem::path> remove(const url::Url& download);
  std::size_t size() const;

 private:
  mutable std::mutex m_mutex;
  std::unordered_map<std::string, std::filesystem::path> m_entries;
};

// Lets every download go where the shell proposes and records the destination; when a download
// ends, forgets it and, if it succeeded, reveals it. Always answers true. The lock is never held
// while the file manager is asked.
bool track_download(const shell::AppHandle& app, DownloadDestinations& destinations,
                    shell::DownloadEvent& event);

}  // namespace zelto
