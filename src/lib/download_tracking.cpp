#include "lib/download_tracking.h"

#include <variant>

namespace zelto {

void DownloadDestinations::insert(const url::Url& download, std::filesystem::path destination) {
  std::lock_guard lock(m_mutex);
  m_entries.insert_or_assign(download.href(), std::move(destination));
}

std::optional<std::filesystem::path> DownloadDestinations::remove(const url::Url& download) {
  std::lock_guard lock(m_mutex);
  auto node = m_entries.extract(download.href());
  if (node.empty())
    return std::nullopt;
  return std::move(node.mapped());
}

std::size_t DownloadDestinations::size() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

bool track_download(const shell::AppHandle& app, DownloadDestinations& destinations,
                    shell::DownloadEvent& event) {
  if (auto* requested = std::get_if<shell::DownloadRequested>(&event)) {
    destinations.insert(requested->url, requested->destination);
    return true;
  }
  auto& finished = std::get<shell::DownloadFinished>(event);
  // The event's own path is not used: the recorded destination is the one the shell wrote to.
  auto destination = destinations.remove(finished.url);
  if (destination && finished.success) {
    (void)app.opener().reveal_in_file_manager(*destination);
  }
  return true;
}

}  // namespace zelto
