// Keeps the window on the service host.
#pragma once

#include "shell/app_handle.h"
#include "url/url.h"

namespace zelto {

// true lets the navigation happen in the window: the in-page schemes "blob", "data" and "about",
// and any URL whose host is exactly the service host. Every other target is handed to the user's
// default application and cancelled, except file: URLs, which are cancelled and handed to nobody:
// a remote page must not get a local path opened by the system.
bool decide_navigation(const shell::AppHandle& app, const url::Url& target);

}  // namespace zelto
