// Where downloads are saved, and how each gets a name that nothing else holds.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace zelto::shell {

// "Downloads" inside the home folder: $HOME when set and not empty, else the user database's
// home folder, else the current working folder; empty when none of these can be found.
std::filesystem::path downloads_folder();

// The name tried for `counter` when `name` is taken: split at the first "." into stem and
// extension, then stem + " (" + counter + ")" + extension. "archive.tar.gz", 1 gives
// "archive (1).tar.gz"; ".profile", 1 gives " (1).profile".
std::string numbered_name(std::string_view name, unsigned counter);

// A file name safe to join to a folder: the last path component of `suggested`, never empty,
// "." or "..".
std::string safe_file_name(std::string_view suggested);

// Creates, exclusively, the first free file among `name`, numbered_name(name, 1), 2, … in `folder`
// (created when missing) and returns its path. The empty file is the download's reservation:
// nothing that existed before is ever opened for writing, and two downloads with one suggested
// name never get the same path.
Result<std::filesystem::path> reserve_download_path(const std::filesystem::path& folder,
                                                    std::string_view suggested_name);

}  // namespace zelto::shell
