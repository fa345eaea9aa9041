// A download's response headers and names, through to the file reserved for it. Input: a flags
// byte (bit 0: the server named the file; bit 1: a link proposed a name), then, cut at NUL,
// Content-Disposition, Content-Encoding, the engine's suggestion and the proposed name.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "property.h"
#include "shell/download_names.h"
#include "shell/download_response.h"
#include "temporary_folder.h"

namespace {

using zelto::fuzz::require;
namespace shell = zelto::shell;
namespace fs = std::filesystem;

// Flips each ASCII letter, so "Attachment" becomes "aTTACHMENT", and keeps the length. The ranges
// are spelled out so that neither the locale nor a byte from 0x80 up changes the result.
std::string swapped_ascii_case(std::string_view text) {
  std::string swapped(text);
  for (char& c : swapped) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return swapped;
}

// No expected answer is known for arbitrary bytes, so each predicate is asked about the header as
// given, then again about variants that must not change the answer.
void check_headers(std::string_view disposition, std::string_view encoding) {
  const bool attachment = shell::is_attachment(disposition);
  require(!shell::is_attachment(std::nullopt), "no header, no attachment");
  require(shell::is_attachment(swapped_ascii_case(disposition)) == attachment,
          "the disposition type is read without regard to case", disposition);
  require(shell::is_attachment(" \t" + std::string(disposition)) == attachment,
          "whitespace before the disposition type does not count", disposition);
  // Without a ';' find() gives npos and substr() keeps the whole text; "attachment; filename=a" is
  // cut to "attachment".
  require(shell::is_attachment(disposition.substr(0, disposition.find(';'))) == attachment,
          "only the disposition type counts, not its parameters", disposition);

  const bool unencoded = shell::sent_unencoded(encoding);
  require(shell::sent_unencoded(std::nullopt), "no encoding header, no encoding");
  require(shell::sent_unencoded(swapped_ascii_case(encoding)) == unencoded,
          "the encoding is read without regard to case", encoding);
  require(shell::sent_unencoded("\t " + std::string(encoding) + " \t") == unencoded,
          "whitespace around the encoding does not count", encoding);
}

// Tells whether folder / name is a direct child of the folder. "", "." and ".." would name the
// folder or its parent, '/' would reach further, and a NUL would end the name early in a system
// call. A leading dot passes here; check_names() rules it out for proposals.
bool is_safe_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && !name.contains('/') &&
         !name.contains('\0');
}

void check_names(std::string_view engine, bool server_named_it,
                 std::optional<std::string_view> proposed, std::string_view suggested) {
  const std::string name = shell::download_file_name(engine, server_named_it, proposed);
  // With bit 0 set the proposal must have no effect, even if there is one. A result equal to the
  // engine's name is not examined further, since that name is returned as it came and may hold
  // anything.
  if (server_named_it || !proposed) {
    require(name == engine, "without a proposal the engine's name is used", name);
  } else if (name != engine) {
    // A NUL dropped from the middle would break the suffix comparison: "a\0b" may come back as
    // "ab".
    std::string without_nul(*proposed);
    std::erase(without_nul, '\0');
    require(is_safe_name(name) && !name.starts_with('.') && !name.starts_with(' '),
            "a proposed name is used only as a file name of no leading dots or spaces", name);
    // From "../x.txt" the result may be "x.txt"; "download" is the one name accepted that need not
    // come from the proposal.
    require(without_nul.ends_with(name) || name == "download",
            "a proposed name is cut from the end of the proposal", *proposed);
  }

  const std::string safe = shell::safe_file_name(suggested);
  require(is_safe_name(safe), "a safe file name is a single path component", safe);
  // One digit and seven, so that the number's length varies too. A numbered name equal to the
  // unnumbered one would make a retry hit the same taken file.
  for (const unsigned counter : {1u, 7u, 1'000'000u}) {
    const std::string numbered = shell::numbered_name(safe, counter);
    require(is_safe_name(numbered) && numbered != safe,
            "a numbered name is another single path component", numbered);
  }
}

// Whatever the name, what is reserved is a new, empty, regular file directly inside the folder,
// even when a link under the next free name points out of it.
void check_reservation(std::string_view suggested) {
  const zelto::fuzz::TemporaryFolder temporary;
  require(!temporary.path().empty(), "a temporary folder can be made");
  // Neither path is created here: the first reservation starts with no folder, and `outside`
  // serves only as a link target.
  const fs::path folder = temporary.path() / "Downloads";
  const fs::path outside = temporary.path() / "outside";

  std::vector<fs::path> reserved;
  for (int i = 0; i < 3; ++i) {
    // The first two reservations take the plain name and number 1, so the link goes at number 2.
    // It dangles, and opening it for creation while following links would make `outside`. If the
    // link cannot be made, the error is ignored and this is a third ordinary reservation.
    if (i == 2 && !reserved.empty()) {
      // The name the next reservation tries after the two before it.
      const fs::path next = folder / shell::numbered_name(shell::safe_file_name(suggested), 2);
      std::error_code error;
      fs::create_symlink(outside, next, error);
    }
    const auto path = shell::reserve_download_path(folder, suggested);
    if (!path) {
      // Emptiness is required only when the first reservation fails; later the folder rightly
      // holds the earlier files.
      require(!reserved.empty() || std::ranges::distance(fs::directory_iterator(folder)) == 0,
              "a name that cannot be reserved leaves nothing behind", suggested);
      break;
    }
    require(path->parent_path() == folder, "the path reserved is directly inside the folder",
            path->string());
    // The check above compares path text; this one resolves links on both sides, which also copes
    // with a temporary directory that is itself reached through a link.
    require(fs::canonical(*path).parent_path() == fs::canonical(folder),
            "the file reserved is directly inside the folder", path->string());
    // symlink_status() looks at the entry itself, where a plain status would accept a link to a
    // regular file.
    require(fs::is_regular_file(fs::symlink_status(*path)) && fs::file_size(*path) == 0,
            "the file reserved is new, empty and not a link", path->string());
    // The path is looked up before it is added, or it would find itself.
    require(std::ranges::find(reserved, *path) == reserved.end(),
            "no two reservations get the same path", path->string());
    if (reserved.empty()) {
      require(path->filename() == shell::safe_file_name(suggested),
              "in an empty folder the name itself is free", path->string());
    }
    reserved.push_back(*path);
  }
  // Runs after a failed reservation as well, and counts even a dangling link as something made.
  require(!fs::exists(fs::symlink_status(outside)), "nothing is made outside the folder",
          suggested);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const unsigned flags = data[0];
  // Short inputs leave fields out; part() reads those as empty instead of running past the end.
  const auto parts = zelto::fuzz::fields(zelto::fuzz::as_text(data + 1, size - 1), '\0', 4);
  const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string_view{}; };
  check_headers(part(0), part(1));
  // Bit 1 makes even an empty fourth field a proposal. Of the two bits' four settings, only bit 1
  // alone lets it affect the name.
  const std::optional<std::string_view> proposed =
      (flags & 2) != 0 ? std::optional(part(3)) : std::nullopt;
  check_names(part(2), (flags & 1) != 0, proposed, part(3));
  // The reservation gets the name as chosen, which can be the engine's raw text.
  check_reservation(shell::download_file_name(part(2), (flags & 1) != 0, proposed));
  return 0;
}
