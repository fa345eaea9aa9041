/*
 * Matches the user's locale names against the dictionaries enchant can load and gives WebKit the
 * languages chosen from the two. Both lists are gathered anew on each call, and when nothing is
 * chosen the context is left untouched.
 */
#include "shell/gtk/spell_checking.h"

#include <enchant.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/spelling_languages.h"

namespace zelto::shell::gtk {
namespace {

struct BrokerFree {
  void operator()(EnchantBroker* broker) const { enchant_broker_free(broker); }
};

// The tags of the dictionaries enchant can load, through every provider it has (hunspell,
// nuspell, aspell, …), as WebKit's own broker finds them.
std::vector<std::string> installed_dictionaries() {
  std::vector<std::string> tags;
  std::unique_ptr<EnchantBroker, BrokerFree> broker(enchant_broker_init());
  if (!broker)
    return tags;
  // Enchant runs the callback before this call returns, so a pointer to the local vector is
  // enough; emplace_back copies each tag into a string of its own.
  enchant_broker_list_dicts(
      broker.get(),
      +[](const char* tag, const char*, const char*, const char*, void* data) {
        static_cast<std::vector<std::string>*>(data)->emplace_back(tag);
      },
      &tags);
  return tags;
}

std::vector<std::string> user_locale_names() {
  std::vector<std::string> names;
  for (const char* const* name = g_get_language_names(); *name != nullptr; ++name)
    names.emplace_back(*name);
  return names;
}

}  // namespace

void enable_spell_checking(WebKitWebContext* context) {
  const std::vector<std::string> languages =
      spelling_languages(user_locale_names(), installed_dictionaries());
  if (languages.empty())
    return;
  std::vector<const char*> list;
  for (const auto& language : languages)
    list.push_back(language.c_str());
  // WebKit reads the array up to a null pointer: two languages make three entries. The pointers
  // borrow from `languages`, which must stay unchanged until the call below.
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, list.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace zelto::shell::gtk
