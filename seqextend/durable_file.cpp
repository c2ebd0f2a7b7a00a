/*
 * Reads files whole and asks whether they exist; a file that does not open reads as empty, so only
 * file_exists tells the two apart.
 */
#include "seqextend/durable_file.h"

#include "platform/byte_reader.h"
#include "platform/file_system.h"

using namespace platform;

namespace seqextend {

std::string read_whole_file(const std::string& path)
{
    byte_reader in(path, byte_reader::only_regular_file{});
    if (!in.is_open()) return {};
    std::string contents;
    in.read_rest(contents, contents.max_size());
    in.close();
    return contents;
}

bool file_exists(const std::string& path) { return path_exists(path); }

}  // namespace seqextend
