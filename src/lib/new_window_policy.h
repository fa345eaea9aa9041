// The page never gets a second window.
#pragma once

#include "shell/app_handle.h"
#include "shell/window_builder.h"
#include "url/url.h"

namespace zelto {

// Hands the requested URL to the user's default application, then denies the request, whatever
// the URL's scheme or host. A file: URL is denied without opening anything.
shell::NewWindowResponse decide_new_window(const shell::AppHandle& app, const url::Url& target,
                                           shell::WindowFeatures features);

}  // namespace zelto
