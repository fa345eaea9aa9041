// What a launch argument becomes when it is handed to the running instance: the URI that the
// toolkit makes of it in a first instance, so both see the same.
#pragma once

#include <string>
#include <string_view>

namespace zelto::shell::gtk {

// A URI ("scheme:…") as written; anything else is a file path, made absolute against
// `working_folder`, normalised and written as a file: URI. Bytes that are not UTF-8 are
// percent-encoded, since the bus carries nothing else. Unlike GIO, a file: URI is not normalised
// too: the application acts on mail links only, and those GIO leaves as written as well.
std::string uri_for_launch_argument(std::string_view argument, std::string_view working_folder);

// The text with every byte that is not part of a valid UTF-8 sequence percent-encoded.
std::string with_invalid_utf8_escaped(std::string_view text);

}  // namespace zelto::shell::gtk
