#include "shell/spelling_languages.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "url/ascii.h"

namespace zelto::shell {
namespace {

// "de_CH.UTF-8@euro" → "de_CH"; the hyphen some tags use becomes the C library's underscore.
std::string language_of_locale(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  std::string language(name);
  std::ranges::replace(language, '-', '_');
  return language;
}

bool has(std::span<const std::string> list, std::string_view item) {
  return std::ranges::find(list, item) != list.end();
}

// The dictionary that stands for a bare language.
std::optional<std::string> dictionary_for_language(std::string_view language,
                                                   std::span<const std::string> dictionaries) {
  std::string home_region = std::string(language) + '_';
  for (char c : language)
    home_region += url::is_ascii_lower_alpha(c) ? static_cast<char>(c - 'a' + 'A') : c;
  std::vector<std::string> preferred = {std::string(language), home_region};
  // English has no "en_EN": the dictionary most readers of English expect instead.
  if (language == "en")
    preferred.push_back("en_US");
  for (const auto& name : preferred) {
    if (has(dictionaries, name))
      return name;
  }
  std::optional<std::string> first;
  const std::string prefix = std::string(language) + '_';
  for (const auto& tag : dictionaries) {
    if (tag.starts_with(prefix) && (!first || tag < *first))
      first = tag;
  }
  return first;
}

bool of_language(std::string_view tag, std::string_view language) {
  return tag == language ||
         (tag.starts_with(language) && tag.substr(language.size()).starts_with('_'));
}

// The dictionary a locale name adds to those `chosen` so far.
std::optional<std::string> dictionary_for(std::string_view language,
                                          std::span<const std::string> dictionaries,
                                          std::span<const std::string> chosen) {
  if (language.empty() || language == "C" || language == "POSIX")
    return std::nullopt;
  if (has(dictionaries, language))
    return std::string(language);
  if (language.find('_') != std::string_view::npos)
    return std::nullopt;
  // A bare language follows its regions in the list ("en_GB", "en"): it stands in for them
  // only when none of them had a dictionary.
  if (std::ranges::any_of(chosen,
                          [&](const std::string& tag) { return of_language(tag, language); }))
    return std::nullopt;
  return dictionary_for_language(language, dictionaries);
}

}  // namespace

std::vector<std::string> spelling_languages(std::span<const std::string> locale_names,
                                            std::span<const std::string> dictionaries) {
  std::vector<std::string> chosen;
  for (const auto& name : locale_names) {
    auto dictionary = dictionary_for(language_of_locale(name), dictionaries, chosen);
    if (dictionary && !has(chosen, *dictionary))
      chosen.push_back(std::move(*dictionary));
  }
  if (chosen.empty()) {
    if (auto english = dictionary_for_language("en", dictionaries))
      chosen.push_back(std::move(*english));
  }
  return chosen;
}

}  // namespace zelto::shell
