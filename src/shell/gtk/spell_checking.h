// Spell checking in the page's text fields and editors, in the user's languages.
#pragma once

#include <webkit/webkit.h>

namespace zelto::shell::gtk {

// Turns spell checking on for the pages of `context`, with the dictionaries that
// shell/spelling_languages.h chooses from the user's languages (g_get_language_names) and the
// dictionaries enchant finds, the library WebKit checks with. Without any dictionary it stays off:
// there would be nothing to check with. WebKit's context menu then offers the suggestions.
void enable_spell_checking(WebKitWebContext* context);

}  // namespace zelto::shell::gtk
