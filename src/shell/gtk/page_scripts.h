// Scripts the shell adds to pages: files in resources/, compiled into the binary.
#pragma once

#include <webkit/webkit.h>

#include <string>

namespace zelto::shell::gtk {

// The text of the resource at `path`. A missing resource is a broken build, not a condition of
// the run: it throws.
std::string resource_text(const char* path);

// Runs the script in the resource at `path` in every frame of the pages that use `manager`,
// before the page's own scripts: in the isolated script world `world`, or in the page's own
// world when `world` is nullptr.
void add_page_script(WebKitUserContentManager* manager, const char* path, const char* world);

}  // namespace zelto::shell::gtk
