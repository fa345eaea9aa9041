// The only file that talks to ICU. ICU is loaded on first use rather than linked: most host names
// are ASCII and never reach it (host.cpp), and a process that is done within milliseconds of
// parsing its URLs - a second launch that hands its link to the running instance - is spared
// loading and relocating it.
#include "url/idna.h"

#include <dlfcn.h>
#include <unicode/uidna.h>
#include <unicode/utypes.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

// ICU's library and function names carry its major version (libicuuc.so.72, uidna_openUTS46_72).
// Its headers define each plain function name as the versioned one, so expanding the name before
// making it a string gives the symbol to look up.
#define ZELTO_ICU_TEXT_(x) #x
#define ZELTO_ICU_TEXT(x) ZELTO_ICU_TEXT_(x)
#define ZELTO_ICU_SYMBOL(name) ZELTO_ICU_TEXT(name)

namespace zelto::url::detail {

namespace {

// The four ICU functions used here, from the library loaded once and shared by all threads.
class IcuLibrary {
 public:
  // Throws std::runtime_error when ICU cannot be loaded.
  static const IcuLibrary& get() {
    static const IcuLibrary library;
    return library;
  }

  decltype(&uidna_openUTS46) open_uts46;
  decltype(&uidna_close) close;
  decltype(&uidna_nameToASCII_UTF8) name_to_ascii_utf8;
  decltype(&u_errorName) error_name;

 private:
  struct Unload {
    void operator()(void* library) const { dlclose(library); }
  };

  IcuLibrary()
      : m_library(dlopen("libicuuc.so." ZELTO_ICU_TEXT(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW)) {
    if (!m_library)
      throw std::runtime_error(std::string("cannot load ICU: ") + dlerror());
    open_uts46 = function<decltype(open_uts46)>(ZELTO_ICU_SYMBOL(uidna_openUTS46));
    close = function<decltype(close)>(ZELTO_ICU_SYMBOL(uidna_close));
    name_to_ascii_utf8 =
        function<decltype(name_to_ascii_utf8)>(ZELTO_ICU_SYMBOL(uidna_nameToASCII_UTF8));
    error_name = function<decltype(error_name)>(ZELTO_ICU_SYMBOL(u_errorName));
  }

  template <class Function>
  Function function(const char* name) const {
    void* address = dlsym(m_library.get(), name);
    if (address == nullptr)
      throw std::runtime_error(std::string("ICU has no ") + name);
    return reinterpret_cast<Function>(address);
  }

  std::unique_ptr<void, Unload> m_library;
};

struct UidnaCloser {
  void operator()(UIDNA* idna) const { IcuLibrary::get().close(idna); }
};

// ICU's UTS #46 options for the flags that ICU applies while processing.
std::uint32_t icu_options(const Uts46Options& options) {
  std::uint32_t icu = UIDNA_DEFAULT;
  if (options.use_std3_ascii_rules)
    icu |= UIDNA_USE_STD3_RULES;
  if (options.check_bidi)
    icu |= UIDNA_CHECK_BIDI;
  if (options.check_joiners)
    icu |= UIDNA_CHECK_CONTEXTJ;
  if (!options.transitional_processing) {
    icu |= UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;
  }
  return icu;
}

// ICU always checks hyphens and DNS lengths and reports them as errors; the flags that switch
// those checks off become error bits to ignore.
std::uint32_t icu_ignored_errors(const Uts46Options& options) {
  std::uint32_t ignored = 0;
  if (!options.check_hyphens) {
    ignored |= UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  }
  if (!options.verify_dns_length) {
    ignored |=
        UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
  }
  return ignored;
}

}  // namespace

struct Uts46::Icu {
  std::unique_ptr<UIDNA, UidnaCloser> idna;
  std::uint32_t ignored_errors = 0;
};

Uts46::Uts46(const Uts46Options& options) {
  const IcuLibrary& icu = IcuLibrary::get();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UIDNA, UidnaCloser> idna(icu.open_uts46(icu_options(options), &status));
  if (U_FAILURE(status) || !idna) {
    throw std::runtime_error(std::string("ICU cannot open UTS #46 processing: ") +
                             icu.error_name(status));
  }
  m_icu = std::make_unique<const Icu>(Icu{std::move(idna), icu_ignored_errors(options)});
}

Uts46::~Uts46() = default;

std::optional<std::string> Uts46::to_ascii(std::string_view domain_name) const {
  if (domain_name.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  const auto length = static_cast<std::int32_t>(domain_name.size());
  // Punycode grows a label by a few bytes at most per code point; start with room for the usual
  // case and retry once with the size ICU asks for.
  constexpr std::size_t kMaxCapacity = std::numeric_limits<std::int32_t>::max();
  std::string output(std::min(domain_name.size() + 64, kMaxCapacity), '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t written = IcuLibrary::get().name_to_ascii_utf8(
        m_icu->idna.get(), domain_name.data(), length, output.data(),
        static_cast<std::int32_t>(output.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      output.assign(static_cast<std::size_t>(written), '\0');
      continue;
    }
    if (U_FAILURE(status))
      return std::nullopt;
    if ((info.errors & ~m_icu->ignored_errors) != 0)
      return std::nullopt;
    output.resize(static_cast<std::size_t>(written));
    return output;
  }
  return std::nullopt;
}

}  // namespace zelto::url::detail
