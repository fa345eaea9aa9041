// What a launch argument becomes when it is handed to the running instance: the URI that the
// toolkit makes of it in a first instance, so both see the same.
#pragma once

#include <string>
#include <string_view>

namespace zelto::launch {

// A URI ("scheme:…") as written; anything else is a file path, made absolute against
// `working_folder`, normalised and written as a file: URI. The bus carries UTF-8 only, so a URI's
// bytes are read as UTF-8 the way the application reads every URL, a byte that is not part of
// UTF-8 becoming U+FFFD: the running instance gets the link a first instance would have made of
// it. Unlike GIO, a file: URI is not normalised: the application acts on mail links only, and
// those GIO leaves as written as well.
std::string uri_for_launch_argument(std::string_view argument, std::string_view working_folder);

}  // namespace zelto::launch
