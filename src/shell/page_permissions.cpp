#include "shell/page_permissions.h"

#include <array>
#include <utility>

namespace zelto::shell {

bool is_service_origin(const url::Url& page, const url::Url& frontend) {
  return page.scheme() == "https" && page.serialized_host() == frontend.serialized_host();
}

PermissionAnswer answer_permission(PermissionKind kind, bool from_service) {
  switch (kind) {
    case PermissionKind::notifications:
      return from_service ? PermissionAnswer::grant : PermissionAnswer::deny;
    case PermissionKind::geolocation:
    case PermissionKind::camera:
    case PermissionKind::microphone:
    case PermissionKind::display_capture:
    case PermissionKind::media_device_info:
    case PermissionKind::pointer_lock:
    case PermissionKind::clipboard_read:
    case PermissionKind::media_key_system:
    case PermissionKind::website_data_access:
    case PermissionKind::other:
      break;
  }
  return PermissionAnswer::deny;
}

PermissionKind permission_kind_named(std::string_view name) {
  // The names of the Permissions registry that the engine knows. "push" is not among them on
  // purpose: this engine has no push service, so a page must not be told it may subscribe.
  static constexpr std::array<std::pair<std::string_view, PermissionKind>, 7> kNames = {{
      {"notifications", PermissionKind::notifications},
      {"geolocation", PermissionKind::geolocation},
      {"camera", PermissionKind::camera},
      {"microphone", PermissionKind::microphone},
      {"display-capture", PermissionKind::display_capture},
      {"clipboard-read", PermissionKind::clipboard_read},
      {"storage-access", PermissionKind::website_data_access},
  }};
  for (const auto& [known, kind] : kNames) {
    if (known == name)
      return kind;
  }
  return PermissionKind::other;
}

}  // namespace zelto::shell
