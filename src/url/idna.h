// UTS #46 (Unicode IDNA Compatibility Processing) ToASCII. Not public API: the URL code reaches it
// through domain_to_ascii() in url/host.h. ICU does the work; its headers stay in idna.cpp.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelto::url::detail {

// The flags of https://www.unicode.org/reports/tr46/#ToASCII, named as UTS #46 names them.
struct Uts46Options {
  bool check_hyphens = false;
  bool check_bidi = false;
  bool check_joiners = false;
  bool use_std3_ascii_rules = false;
  bool transitional_processing = false;
  bool verify_dns_length = false;
};

// One configured UTS #46 processor. It is immutable once built, so one instance may be shared by
// any number of threads; build one per option set and keep it.
class Uts46 {
 public:
  // Throws std::runtime_error if ICU cannot build the processor (its data is missing).
  explicit Uts46(const Uts46Options& options);
  ~Uts46();
  Uts46(const Uts46&) = delete;
  Uts46& operator=(const Uts46&) = delete;

  // https://www.unicode.org/reports/tr46/#ToASCII
  // `domain_name` is UTF-8. Returns nullopt for a failure value (an error under the options).
  std::optional<std::string> to_ascii(std::string_view domain_name) const;

 private:
  struct Icu;
  std::unique_ptr<const Icu> m_icu;
};

}  // namespace zelto::url::detail
