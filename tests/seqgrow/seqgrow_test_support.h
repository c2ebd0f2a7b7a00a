#pragma once
// Shared by the seqgrow tests: the prime table, numbers from decimal text,
// and capturing what the channels receive.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/text_file.h"
#include "tal/channels.h"
#include "tal/prime_table.h"
#include "tests/tal/gmp_reference.h"

namespace seqgrow_test {

// The table of all 6542 primes, computed once (its report goes to the screen).
inline void ensure_prime_table()
{
    static const bool done = [] {
        numbers::make_prime_table(numbers::prime_table_size);
        return true;
    }();
    (void)done;
}

template <int C = numbers::short_tal_capacity>
inline numbers::tal_slot<C> number(const char* decimal)
{
    return gmp_reference::make_tal<C>(mpz_class(decimal));
}

inline std::string decimal(numbers::tal_cref t) { return gmp_reference::to_mpz(t).get_str(); }

// A fresh name in the system's temporary directory.
inline std::string scratch_path(const std::string& what)
{
    static std::mt19937_64 names{std::random_device{}()};
    return (std::filesystem::temp_directory_path() / ("seqgrow-test-" + what + "-" + std::to_string(names()))).string();
}

inline std::string file_contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Makes channel 1 a scratch file for the lifetime of the object; text()
// closes it and returns what was written.
class channel_capture {
public:
    channel_capture()
    {
        path_ = scratch_path("channel");
        writer_ = new platform::text_writer(path_);
        saved_ = numbers::channels[0];
        saved_count_ = numbers::channel_count;
        numbers::channels[0] = writer_;
        numbers::channel_count = 1;
    }
    ~channel_capture()
    {
        finish();
        std::remove(path_.c_str());
    }
    channel_capture(const channel_capture&) = delete;
    channel_capture& operator=(const channel_capture&) = delete;

    std::string text()
    {
        finish();
        return file_contents(path_);
    }

private:
    void finish()
    {
        if (writer_ == nullptr) return;
        writer_->close();
        delete writer_;
        writer_ = nullptr;
        numbers::channels[0] = saved_;
        numbers::channel_count = saved_count_;
    }
    std::string path_;
    platform::text_writer* writer_ = nullptr;
    platform::text_writer* saved_ = nullptr;
    int saved_count_ = 0;
};

}  // namespace seqgrow_test
