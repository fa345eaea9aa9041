/*
 * Packs PNG images that are already encoded into the two icon container formats, in memory. Both
 * builders grow one byte vector through the append helpers, big-endian for icns and little-endian
 * for ico. Lengths and offsets pass through checked_u32 before they are written, since both
 * formats store them in 32 bits. The PNG payloads are copied as they are and not inspected.
 */
#include "icons/containers.h"

#include <limits>
#include <stdexcept>

namespace zelto::icons {
namespace {

// Throws std::length_error instead of dropping the high bits: 4294967295 passes, 4294967296 does
// not.
std::uint32_t checked_u32(std::size_t value) {
  if (value > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("icon container larger than 4 GiB");
  }
  return static_cast<std::uint32_t>(value);
}

// Most significant byte first: 0x0102 is appended as 00 00 01 02.
void append_be32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void append_le16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Least significant byte first: 0x0102 is appended as 02 01 00 00.
void append_le32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift <= 24; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

}  // namespace

std::vector<std::uint8_t> build_icns(std::span<const IcnsEntry> entries) {
  constexpr std::size_t kHeader = 8;
  std::size_t total = kHeader;
  // The total stands in front of the entries, so a first pass checks the types and adds up the
  // sizes. One entry with a 100-byte PNG gives 8 + 8 + 100 = 116, and its own length field holds
  // 108. With no entries the result is the bare 8-byte header.
  for (const IcnsEntry& entry : entries) {
    if (entry.type.size() != 4) {
      throw std::invalid_argument("icns entry type must be four characters");
    }
    total += kHeader + entry.png.size();
  }
  std::vector<std::uint8_t> out;
  out.reserve(total);
  // Byte by byte: GCC 12 misreads a range insert into the empty vector as an overflow.
  for (char c : std::string_view("icns"))
    out.push_back(static_cast<std::uint8_t>(c));
  append_be32(out, checked_u32(total));
  for (const IcnsEntry& entry : entries) {
    out.insert(out.end(), entry.type.begin(), entry.type.end());
    append_be32(out, checked_u32(kHeader + entry.png.size()));
    out.insert(out.end(), entry.png.begin(), entry.png.end());
  }
  return out;
}

std::vector<std::uint8_t> build_ico(std::span<const IcoEntry> entries) {
  constexpr std::size_t kDirSize = 6;
  constexpr std::size_t kEntrySize = 16;
  std::vector<std::uint8_t> out;
  append_le16(out, 0);  // reserved
  append_le16(out, 1);  // 1 = icon (2 would be a cursor)
  append_le16(out, static_cast<std::uint16_t>(entries.size()));

  // Offsets count from the start of the file, and the first payload follows the whole directory:
  // with three entries that is 6 + 16 * 3 = 54. Each step then adds the size of the payload just
  // described.
  std::size_t offset = kDirSize + kEntrySize * entries.size();
  for (const IcoEntry& entry : entries) {
    if (entry.size < 1 || entry.size > 256) {
      throw std::invalid_argument("ico entries must be 1..256 pixels");
    }
    // The dimension is a single byte, so 256 is written as 0.
    const auto dimension = static_cast<std::uint8_t>(entry.size == 256 ? 0 : entry.size);
    out.push_back(dimension);  // width
    out.push_back(dimension);  // height
    out.push_back(0);          // palette size: none, the payload is true colour
    out.push_back(0);          // reserved
    append_le16(out, 1);       // colour planes
    append_le16(out, 32);      // bits per pixel (RGBA)
    append_le32(out, checked_u32(entry.png.size()));
    append_le32(out, checked_u32(offset));
    offset += entry.png.size();
  }
  // Must walk the entries in the same order as the loop above, because the offsets already written
  // assume it.
  for (const IcoEntry& entry : entries) {
    out.insert(out.end(), entry.png.begin(), entry.png.end());
  }
  return out;
}

}  // namespace zelto::icons
