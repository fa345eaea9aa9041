// Mail links handed over by the system reach the page shown in the window "main".
#pragma once

#include <string>

#include "shell/app_handle.h"
#include "shell/events.h"
#include "url/url.h"

namespace zelto {

// The run-event handler: acts on opened-URLs events only, passing each URL whose scheme is exactly
// "mailto" to open_mailto, in order. Every other event, exit requests included, is let pass.
void handle_run_event(shell::AppHandle& app, shell::RunEvent& event);

// With the window "main": hands the delivery script to its web view and focuses the window; the
// failure of either step does not stop the other. Without it: parks the link.
void open_mailto(const shell::AppHandle& app, const url::Url& link);

// One conditional expression: the page's window.zeltoMailto(link) when it defines that function,
// otherwise a navigation to the service address carrying the link.
std::string mailto_delivery_script(const url::Url& link);

}  // namespace zelto
