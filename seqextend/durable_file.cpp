#include "seqextend/durable_file.h"

#include "platform/byte_reader.h"
#include "platform/file_system.h"

using namespace platform;

namespace seqextend {

namespace {
constexpr std::size_t read_piece = 1 << 16;
}  // namespace

std::string read_whole_file(const std::string& path)
{
    byte_reader in(path, byte_reader::only_regular_file{});
    if (!in.is_open()) return {};
    std::string contents;
    char piece[read_piece];
    while (const std::size_t got = in.read(piece, sizeof piece)) contents.append(piece, got);
    in.close();
    return contents;
}

bool file_exists(const std::string& path) { return path_exists(path); }

}  // namespace seqextend
