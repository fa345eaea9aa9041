// Parses the committed Apple (.icns) and Windows (.ico) icon containers independently of the
// code that wrote them, and checks each entry carries the matching package PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "icon_test_support.h"

namespace zelto::icons::testing {
namespace {

// The payload is a view into the parsed bytes, not a copy, so the buffer must outlive the entries.
struct Entry {
  std::string label;  // the entry's type code (icns) or a fixed name (ico)
  int declared_size;  // what the container says the image measures
  std::span<const std::uint8_t> payload;
};
using Parsed = std::expected<std::vector<Entry>, std::string>;

// Does no bounds check, so callers must first make sure that at + 1 is inside the span. The bytes
// 00 01 give 0 | 1 << 8 = 256.
std::uint16_t read_le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The upper half is widened to 32 unsigned bits before the shift; as a promoted int, a value such
// as 0x8000 would not fit after moving up 16 bits.
std::uint32_t read_le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{read_le16(bytes, at)} | std::uint32_t{read_le16(bytes, at + 2)} << 16;
}

// 'icns', big-endian total length, then entries of type + big-endian length (header included).
Parsed parse_icns(std::span<const std::uint8_t> bytes) {
  // Two types share 32 pixels, so the label is what tells those entries apart in the expected
  // list.
  const std::map<std::string, int> kTypeSizes{
      {"icp5", 32}, {"ic11", 32}, {"ic07", 128}, {"ic08", 256}};
  if (bytes.size() < 8 || std::string(bytes.begin(), bytes.begin() + 4) != "icns") {
    return std::unexpected("no icns header");
  }
  // The stored total counts the 8-byte file header as well, so it must equal the whole size.
  if (read_be32(bytes, 4) != bytes.size()) {
    return std::unexpected("header length " + std::to_string(read_be32(bytes, 4)) +
                           " != file size " + std::to_string(bytes.size()));
  }
  std::vector<Entry> entries;
  std::size_t at = 8;
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) {
      return std::unexpected("truncated entry header at " + std::to_string(at));
    }
    const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
    const std::uint32_t length = read_be32(bytes, at + 4);
    // The lower limit covers the entry's own header and also guarantees that the loop moves
    // forward, as a length of 0 would repeat the same entry forever. Comparing with the bytes
    // left, rather than adding length to at, cannot overflow.
    if (length < 8 || length > bytes.size() - at) {
      return std::unexpected("entry " + type + " length " + std::to_string(length) +
                             " does not fit");
    }
    const auto size = kTypeSizes.find(type);
    if (size == kTypeSizes.end()) {
      return std::unexpected("unexpected entry type " + type);
    }
    entries.push_back({type, size->second, bytes.subspan(at + 8, length - 8)});
    at += length;
  }
  return entries;
}

// ICONDIR (reserved, type 1, count), ICONDIRENTRYs, then payloads. The payloads must follow
// the directory back to back and end with the file, so every byte is accounted for.
Parsed parse_ico(std::span<const std::uint8_t> bytes) {
  // The size test comes first because the reads behind it do not check bounds.
  if (bytes.size() < 6 || read_le16(bytes, 0) != 0 || read_le16(bytes, 2) != 1) {
    return std::unexpected("no icon directory header");
  }
  const std::size_t count = read_le16(bytes, 4);
  // The header takes 6 bytes and each directory entry 16, so three images put the first payload at
  // 6 + 48 = 54.
  const std::size_t directory_end = 6 + 16 * count;
  if (bytes.size() < directory_end) {
    return std::unexpected("directory of " + std::to_string(count) + " entries is truncated");
  }
  std::vector<std::pair<std::uint32_t, Entry>> by_offset;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 16 * i;
    // One byte cannot hold 256, so the format stores that edge length as 0.
    const int width = bytes[at] == 0 ? 256 : bytes[at];
    const int height = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
    const std::uint32_t length = read_le32(bytes, at + 8);
    const std::uint32_t offset = read_le32(bytes, at + 12);
    if (width != height || read_le16(bytes, at + 4) != 1 || read_le16(bytes, at + 6) != 32) {
      return std::unexpected("entry " + std::to_string(i) + " is not a square 32-bit image");
    }
    // Checking offset against the size first keeps the unsigned subtraction after it from wrapping
    // around.
    if (offset < directory_end || offset > bytes.size() || length > bytes.size() - offset) {
      return std::unexpected("entry " + std::to_string(i) + " payload does not fit");
    }
    by_offset.push_back({offset, {"entry", width, bytes.subspan(offset, length)}});
  }
  // Directory order need not match payload order, so the entries are sorted by offset before
  // checking that each payload starts where the one before it ends.
  std::ranges::sort(by_offset, {}, &decltype(by_offset)::value_type::first);
  std::size_t expected_offset = directory_end;
  std::vector<Entry> entries;
  for (const auto& [offset, entry] : by_offset) {
    if (offset != expected_offset) {
      return std::unexpected("gap or overlap before offset " + std::to_string(offset));
    }
    expected_offset += entry.payload.size();
    entries.push_back(entry);
  }
  // Catches bytes after the last payload, which the walk above does not see. With a count of 0 a
  // file of exactly 6 bytes passes and yields no entries.
  if (expected_offset != bytes.size()) {
    return std::unexpected("payloads end at " + std::to_string(expected_offset) + ", file at " +
                           std::to_string(bytes.size()));
  }
  return entries;
}

struct ContainerCase {
  const char* file;
  Parsed (*parse)(std::span<const std::uint8_t>);
  std::vector<std::pair<std::string, int>> expected;  // label and declared size, sorted
};

// Names the case in test output instead of a byte dump.
void PrintTo(const ContainerCase& container, std::ostream* os) {
  *os << container.file;
}

// Each expected list is in pair order, label first and then size, because the test sorts what it
// found the same way before comparing.
const ContainerCase kContainers[] = {
    {"icon.icns", parse_icns, {{"ic07", 128}, {"ic08", 256}, {"ic11", 32}, {"icp5", 32}}},
    {"icon.ico", parse_ico, {{"entry", 32}, {"entry", 128}, {"entry", 256}}},
};

class ContainerTest : public ::testing::TestWithParam<ContainerCase> {};

// Checks the set of labels and sizes first, then three things for each entry: the payload begins
// with a PNG header, that header agrees with the container's declared size, and the bytes equal
// the standalone PNG of that size.
TEST_P(ContainerTest, EntriesAreThePackagePngsAtTheirDeclaredSizes) {
  const ContainerCase& container = GetParam();
  // Must stay alive through the whole test, since the payloads in parsed point into it.
  const std::vector<std::uint8_t> bytes = read_bytes(kIconsDir / container.file);
  const Parsed parsed = container.parse(bytes);
  ASSERT_TRUE(parsed.has_value()) << parsed.error();

  std::vector<std::pair<std::string, int>> found;
  for (const Entry& entry : *parsed) {
    found.emplace_back(entry.label, entry.declared_size);
  }
  std::ranges::sort(found);
  EXPECT_EQ(found, container.expected);

  for (const Entry& entry : *parsed) {
    SCOPED_TRACE(entry.label + " " + std::to_string(entry.declared_size));
    PngHeader header{};
    ASSERT_TRUE(read_png_header(entry.payload, header)) << "no PNG at the payload offset";
    EXPECT_EQ(header.width, static_cast<std::uint32_t>(entry.declared_size));
    EXPECT_EQ(header.height, static_cast<std::uint32_t>(entry.declared_size));
    // The containers must carry exactly the standalone files, never an older drawing.
    const auto package = std::ranges::find(kPackagePngs, entry.declared_size, &PackagePng::size);
    // Without a package PNG of this size the iterator is past the end and must not be dereferenced
    // below.
    ASSERT_NE(package, std::end(kPackagePngs));
    const std::vector<std::uint8_t> png = read_bytes(kIconsDir / package->file);
    EXPECT_TRUE(std::ranges::equal(entry.payload, png)) << "differs from " << package->file;
  }
}

INSTANTIATE_TEST_SUITE_P(Committed, ContainerTest, ::testing::ValuesIn(kContainers),
                         [](const auto& param_info) {
                           std::string name = param_info.param.file;
                           // GoogleTest parameter names may not contain dots, so icon.icns becomes
                           // icon_icns.
                           std::ranges::replace(name, '.', '_');
                           return name;
                         });

// The parsers above are what makes the container checks meaningful, so each bookkeeping rule
// they enforce must actually reject a container that breaks it.
struct Corruption {
  const char* what;
  const char* file;
  Parsed (*parse)(std::span<const std::uint8_t>);
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*corrupt)(std::vector<std::uint8_t>&);
};

// Each change targets one stored number or the file's length. In icns, byte 7 is the low byte of
// the total and byte 15 that of the first entry's length. In ico, byte 4 is the low byte of the
// count: going from 3 to 4 moves the directory's end from 54 to 70, past the payload at 54. Byte
// 18 is the low byte of the first entry's offset, so moving it breaks the back-to-back layout.
const Corruption kCorruptions[] = {
    {"icns total length off by one", "icon.icns", parse_icns,
     [](std::vector<std::uint8_t>& b) { ++b[7]; }},
    {"icns last entry cut short", "icon.icns", parse_icns,
     [](std::vector<std::uint8_t>& b) { b.pop_back(); }},
    {"icns first entry overstates its length", "icon.icns", parse_icns,
     [](std::vector<std::uint8_t>& b) { ++b[15]; }},
    {"ico claims an extra entry", "icon.ico", parse_ico,
     [](std::vector<std::uint8_t>& b) { ++b[4]; }},
    {"ico first payload offset moved", "icon.ico", parse_ico,
     [](std::vector<std::uint8_t>& b) { ++b[6 + 12]; }},
    {"ico trailing garbage", "icon.ico", parse_ico,
     [](std::vector<std::uint8_t>& b) { b.push_back(0); }},
};

TEST(ContainerParserTest, RejectsBrokenBookkeeping) {
  for (const Corruption& corruption : kCorruptions) {
    SCOPED_TRACE(corruption.what);
    // Reads the file again for each corruption, so changes do not add up.
    std::vector<std::uint8_t> bytes = read_bytes(kIconsDir / corruption.file);
    // Without this check, a parser that rejected everything would pass the test.
    ASSERT_TRUE(corruption.parse(bytes).has_value()) << "the committed file must parse";
    corruption.corrupt(bytes);
    EXPECT_FALSE(corruption.parse(bytes).has_value());
  }
}

}  // namespace
}  // namespace zelto::icons::testing
