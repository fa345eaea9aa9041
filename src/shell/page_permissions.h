// What the window answers when its page asks for a web permission: one table for every kind of
// request the engine can put to the application. Nothing here prompts the user: each request is
// answered at once.
#pragma once

#include <string_view>

#include "url/url.h"

namespace zelto::shell {

// Every kind of request the engine makes on a page's behalf, and `other` for a kind added to the
// engine later, which gets the answer of the unknown.
enum class PermissionKind {
  notifications,        // Notification.requestPermission(), and showing notifications
  geolocation,          // navigator.geolocation
  camera,               // getUserMedia({video})
  microphone,           // getUserMedia({audio})
  display_capture,      // getDisplayMedia()
  media_device_info,    // the names and ids of cameras and microphones (enumerateDevices)
  pointer_lock,         // element.requestPointerLock()
  clipboard_read,       // navigator.clipboard.read() and readText()
  media_key_system,     // encrypted media (navigator.requestMediaKeySystemAccess)
  website_data_access,  // document.requestStorageAccess() in a frame of another site
  other,
};

enum class PermissionAnswer { grant, deny };

// Whether `page` is the service's own content: https on the service host of `frontend` (the
// application's frontend URL), on any port. Plain http on the same host is not: it is not a
// secure context and could be anyone on the network.
bool is_service_origin(const url::Url& page, const url::Url& frontend);

// The answer to a request of `kind` from a page that is the service (`from_service`) or not.
// Only the service's notifications are granted: a mail application lives by them, and they reach
// the desktop only through the application. Everything else is denied: the service needs none of
// it to show mail, and each would reach the user's devices, data or screen without a dialog to
// ask first.
PermissionAnswer answer_permission(PermissionKind kind, bool from_service);

// The kind a name of the Permissions API (navigator.permissions.query) stands for; `other` for a
// name that is none of them.
PermissionKind permission_kind_named(std::string_view name);

}  // namespace zelto::shell
