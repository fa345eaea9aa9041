// The fixed record that tells the shell who the application is, where its web content lives,
// which settings apply to its pages and which permissions those pages hold. Built once at
// start-up, then only read.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/permissions.h"
#include "url/url.h"

namespace zelto::shell {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// Local web assets the shell could serve to the window: files with their bytes, and the script
// and style hashes of its pages.
struct AssetTable {
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
  std::vector<std::string> script_hashes;
  std::vector<std::string> style_hashes;

  const std::vector<std::uint8_t>* find(std::string_view path) const {
    auto it = files.find(path);
    return it == files.end() ? nullptr : &it->second;
  }
};

// Settings the shell applies to the pages it shows. Every default here is the safe one and the
// one the application uses.
struct PageSettings {
  bool add_content_security_policy = false;
  bool extra_response_headers = false;
  bool freeze_prototypes = false;
  bool isolating_frame = false;
  bool local_file_scheme = false;
  std::vector<std::string> local_file_scheme_allowed_paths;
  bool inject_global_shell_object = false;
  bool private_window_interfaces = false;
  bool tray_icon = false;
};

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA, 8 bits each, rows from the top
};

struct AppContext {
  // Identity
  std::string product_name;
  std::string version;
  SemanticVersion semantic_version;
  std::string identifier;
  std::string package_name;
  std::string authors;
  std::string description;

  // Web content
  url::Url frontend_url;
  AssetTable asset_table;
  std::vector<std::string> declared_windows;

  PageSettings page_settings;
  PermissionTable permissions;

  // Packaging
  std::vector<std::string> icon_paths;
  RgbaImage window_icon;
};

}  // namespace zelto::shell
