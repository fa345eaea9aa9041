// Saving a download with an engine that refuses to write over a file that exists (WKDownload
// fails the download then). The free name is reserved as everywhere (reserve_download_path), the
// engine writes into a staging file beside it, and the staging file is moved onto the reserved
// name once the download has arrived whole. So the reservation holds the name for as long as the
// body takes to arrive, the Downloads folder never shows a partial file under the final name, and
// a failed download leaves nothing behind.
#pragma once

#include <filesystem>
#include <string_view>

#include "shell/result.h"

namespace zelto::shell {

struct StagedDownload {
  // The reserved free name: an empty file until the download is completed.
  std::filesystem::path destination;
  // Where the engine writes: a name that does not exist yet, in a hidden folder of its own inside
  // the destination's folder (the same file system, so that completing is one rename).
  std::filesystem::path staging;
};

// Reserves the first free name for `suggested_name` in `folder` (created when missing) and makes
// the staging folder for it.
Result<StagedDownload> stage_download(const std::filesystem::path& folder,
                                      std::string_view suggested_name);

// Moves the staged file onto the destination, replacing the reservation, and removes the staging
// folder. Fails, leaving everything in place for discard_staged_download, when there is no staged
// file or it cannot be moved.
Result<> complete_staged_download(const StagedDownload& download);

// Removes the staged file, its folder and the reservation: the download is not kept.
void discard_staged_download(const StagedDownload& download);

}  // namespace zelto::shell
