/*
 * Turns a list of name changes into one run of bytes and back. Each change is a kind byte, a
 * contents byte and two names, each behind its length. There is no count and no separator: the
 * decoder reads change after change until the bytes run out, so an empty list is empty bytes, and
 * one malformed change refuses the whole list.
 */
#include "platform/kept_name_change.h"

#include <cstdint>

namespace platform {

namespace {

// A name's length in front of it, in this many bytes, least significant
// first.
constexpr std::size_t length_bytes = 4;
constexpr unsigned bits_per_byte = 8;
constexpr unsigned byte_mask = 0xFF;
constexpr char sole_copy_byte = 'S';
constexpr char regenerable_byte = 'r';

void put_name(std::string& out, const std::string& name)
{
    // The length must fit 32 bits, as a longer one would be cut here. A name of 300 bytes (0x12C)
    // gets the prefix 2C 01 00 00.
    const auto length = static_cast<std::uint32_t>(name.size());
    for (std::size_t i = 0; i < length_bytes; ++i)
        out += static_cast<char>((length >> (bits_per_byte * i)) & byte_mask);
    out += name;
}

// Takes a name from the front of `bytes`; false when they end first.
bool take_name(std::string_view& bytes, std::string& name)
{
    if (bytes.size() < length_bytes) return false;
    std::uint32_t length = 0;
    // Through unsigned char, since a plain char of 0x80 or more may be negative and would set the
    // higher bits too.
    for (std::size_t i = 0; i < length_bytes; ++i)
        length |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (bits_per_byte * i);
    bytes.remove_prefix(length_bytes);
    // Checked first, because substr would silently return a shorter name.
    if (bytes.size() < length) return false;
    name.assign(bytes.substr(0, length));
    bytes.remove_prefix(length);
    return true;
}

}  // namespace

std::string encode_name_changes(const std::vector<kept_name_change>& changes)
{
    std::string out;
    for (const kept_name_change& c : changes) {
        out += static_cast<char>(c.what);
        out += c.sole_copy ? sole_copy_byte : regenerable_byte;
        put_name(out, c.from);
        put_name(out, c.to);
    }
    return out;
}

std::optional<std::vector<kept_name_change>> decode_name_changes(std::string_view bytes)
{
    std::vector<kept_name_change> changes;
    while (!bytes.empty()) {
        kept_name_change c;
        constexpr std::size_t head_bytes = 2;
        if (bytes.size() < head_bytes) return std::nullopt;
        const char what = bytes[0], contents = bytes[1];
        bytes.remove_prefix(head_bytes);
        if (what != static_cast<char>(kept_name_change::kind::replacement) &&
            what != static_cast<char>(kept_name_change::kind::backup))
            return std::nullopt;
        if (contents != sole_copy_byte && contents != regenerable_byte) return std::nullopt;
        c.what = static_cast<kept_name_change::kind>(what);
        c.sole_copy = contents == sole_copy_byte;
        if (!take_name(bytes, c.from) || !take_name(bytes, c.to)) return std::nullopt;
        changes.push_back(std::move(c));
    }
    return changes;
}

}  // namespace platform
