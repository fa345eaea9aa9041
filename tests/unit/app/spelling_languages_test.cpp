#include "shell/spelling_languages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::shell {
namespace {

using Names = std::vector<std::string>;

TEST(SpellingLanguages, TheUsersLanguagesThatHaveADictionaryElseEnglish) {
  struct Case {
    const char* what;
    Names locale_names;  // as g_get_language_names() gives them
    Names dictionaries;
    Names chosen;
  };
  const Names usual = {"en_US", "en_GB", "de_DE", "de_AT", "fr_FR", "pt_BR"};
  const std::vector<Case> cases = {
      {"a locale with its dictionary",
       {"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"},
       usual,
       {"de_DE"}},
      {"a region without a dictionary takes its language's home region",
       {"de_CH.UTF-8", "de_CH", "de.UTF-8", "de", "C"},
       usual,
       {"de_DE"}},
      {"a language without its home region takes the first of its regions",
       {"pt_PT.UTF-8", "pt_PT", "pt.UTF-8", "pt", "C"},
       usual,
       {"pt_BR"}},
      {"a modifier and a codeset are not part of the name",
       {"fr_FR.ISO-8859-15@euro", "fr_FR@euro", "fr_FR.ISO-8859-15", "fr_FR", "fr@euro", "fr"},
       usual,
       {"fr_FR"}},
      {"several languages (LANGUAGE=de:en_GB) in the user's order",
       {"de", "en_GB", "en", "C"},
       usual,
       {"de_DE", "en_GB"}},
      {"a region without a dictionary, then its bare language",
       {"en_IN.UTF-8", "en_IN", "en.UTF-8", "en"},
       usual,
       {"en_US"}},
      {"a bare language dictionary comes before any region",
       {"de"},
       {"de_AT", "de", "de_DE"},
       {"de"}},
      {"the C locale names no language: English", {"C"}, usual, {"en_US"}},
      {"POSIX neither", {"POSIX"}, {"en_GB", "en_AU"}, {"en_AU"}},
      {"no dictionary for the user's language: English",
       {"ja_JP.UTF-8", "ja_JP", "ja.UTF-8", "ja", "C"},
       usual,
       {"en_US"}},
      {"English without en_US", {"C"}, {"en_GB", "en_AU", "de_DE"}, {"en_AU"}},
      {"no English either: nothing", {"ja_JP", "ja"}, {"de_DE"}, {}},
      {"no dictionary at all: nothing", {"de_DE", "de", "C"}, {}, {}},
      {"a tag written with a hyphen", {"en-GB"}, usual, {"en_GB"}},
      {"nothing from an empty name", {"", "C"}, {"en_US"}, {"en_US"}},
      {"no prefix match across languages", {"e", "en_U"}, {"en_US", "es_ES"}, {"en_US"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spelling_languages(c.locale_names, c.dictionaries), c.chosen) << c.what;
}

}  // namespace
}  // namespace zelto::shell
