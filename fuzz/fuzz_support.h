#pragma once
// Shared by the fuzz targets: a private working directory, a quiet screen,
// numbers between the library and GMP, and the report of a disagreement.
//
// A target that finds the library or a program disagreeing with its model
// prints both sides and aborts, which libFuzzer reports as a crash with the
// input saved for replay.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "tal/tal.h"

namespace fuzz {

// Prints the disagreement and ends the run as a crash.
[[noreturn]] inline void fail(const std::string& what)
{
    std::fprintf(stderr, "\n==== fuzz target disagreement ====\n%s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz

// Checks a condition; the message (often long, with the input in hex) is
// formed only when the check fails.
#define FUZZ_CHECK(condition, message)                                                                                 \
    do {                                                                                                               \
        if (!(condition)) ::fuzz::fail(message);                                                                       \
    } while (false)

namespace fuzz {

// A fresh directory under the system's temporary directory ($TMPDIR), made
// once and removed when the run ends normally. The routines under test
// create their files there, never where the fuzzer was started. The current
// directory stays as it is: libFuzzer resolves its own paths after start-up.
inline const std::string& private_directory(const char* name)
{
    // Never destroyed: the removal at exit still needs it.
    static const std::string* path = [name] {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("fuzz: private directory");
            std::abort();
        }
        auto* made = new std::string(pattern);
        return made;
    }();
    static const bool removal = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*path, ignored);
        });
        return true;
    }();
    (void)removal;
    return *path;
}

// Sends standard output (the programs' screen) to /dev/null; libFuzzer
// reports on standard error.
inline void silence_screen()
{
    int fd = ::open("/dev/null", O_WRONLY);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
        std::perror("fuzz: /dev/null");
        std::abort();
    }
    ::close(fd);
}

inline void write_file(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fail("cannot write the input file " + path);
}

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value of a number in normal form, whatever its slot.
inline mpz_class to_mpz(numbers::tal_cref a)
{
    mpz_class z;
    mpz_import(z.get_mpz_t(), static_cast<std::size_t>(numbers::tal_limbs(a)), -1, sizeof(numbers::limb), 0, 0,
               a.words + 1);
    return z;
}

// Whether a number is in normal form (valid length word, no top zero limb)
// within a slot of `capacity` limbs.
inline bool normal_form(numbers::tal_cref a, int capacity)
{
    const numbers::limb L = a.words[0];
    if (L < 2 || L % 2 != 0 || numbers::limb_count(L) > capacity) return false;
    const int n = numbers::limb_count(L);
    return n == 1 || a.words[n] != 0;
}

// t := v; v must fit t's slot.
inline void from_mpz(const mpz_class& v, numbers::tal_ref t)
{
    std::size_t count = 0;
    numbers::limb buffer[numbers::tal_capacity + 1] = {};
    if (v != 0) mpz_export(buffer, &count, -1, sizeof(numbers::limb), 0, 0, v.get_mpz_t());
    if (count == 0) count = 1;
    if (static_cast<int>(count) > t.capacity) fail("fuzz: from_mpz beyond the slot");
    t.words[0] = static_cast<numbers::limb>(2 * count);
    for (std::size_t i = 0; i < count; ++i) t.words[i + 1] = buffer[i];
}

inline std::string hex_bytes(const std::uint8_t* data, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < size; ++i) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

// Reads the fuzz input front to back; past its end every read gives 0.
class byte_reader {
public:
    byte_reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t left() const { return empty() ? 0 : size_ - pos_; }
    std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    std::uint16_t word()
    {
        std::uint16_t lo = byte();
        return static_cast<std::uint16_t>(lo | (byte() << 8));
    }
    std::string_view rest()
    {
        std::string_view r(reinterpret_cast<const char*>(data_) + pos_, left());
        pos_ = size_;
        return r;
    }
    std::string_view take(std::size_t n)
    {
        if (n > left()) n = left();
        std::string_view r(reinterpret_cast<const char*>(data_) + pos_, n);
        pos_ += n;
        return r;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace fuzz
