// Which dictionaries check the spelling in the page: the user's languages, as far as a dictionary
// is installed for them, and English when none is.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace zelto::shell {

// The dictionaries to check with, in the order of the user's preference.
//
// `locale_names` are the user's languages, most preferred first, as the C library names them
// ("de_CH.UTF-8", "de_CH@euro", "de", "C"): GLib's g_get_language_names(). `dictionaries` are
// the installed ones by their tags ("en_US", "de_DE", "de"). A locale name is taken without its
// codeset and modifier; it picks the dictionary of its own name, or, for a bare language
// ("de"), that language's dictionary: the one named just so, then the language's home region
// ("de_DE"), then the first in the order of tags; a bare language adds nothing when a dictionary
// of that language is chosen already ("en_GB", then "en"). "C" and "POSIX" name no language.
//
// When no language finds a dictionary, English does (the same way, with "en_US" first), and
// when there is no English dictionary either the list is empty: there is nothing to check with.
std::vector<std::string> spelling_languages(std::span<const std::string> locale_names,
                                            std::span<const std::string> dictionaries);

}  // namespace zelto::shell
