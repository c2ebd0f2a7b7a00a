#include "platform/run_time_error.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

TEST(RunTimeError, ErrnoToDosNumber)
{
    scratch_directory dir;
    std::string in_existing = dir.path("x.alq"), in_missing = dir.path("none/x.alq");
    using op = file_operation;
    struct case_t {
        op operation;
        int err;
        std::string path;
        int code;
    };
    const case_t cases[] = {
        {op::open, ENOENT, in_existing, 2},    {op::open, ENOENT, "x.alq", 2},
        {op::open, ENOENT, in_missing, 3},     {op::create, ENOENT, in_missing, 3},
        {op::open, ENOTDIR, in_existing, 3},   {op::open, EACCES, in_existing, 5},
        {op::create, EPERM, in_existing, 5},   {op::open, EISDIR, in_existing, 5},
        {op::create, EROFS, in_existing, 5},   {op::create, ETXTBSY, in_existing, 5},
        {op::create, EEXIST, in_existing, 5},  {op::rename, EXDEV, in_existing, 5},
        {op::remove, EBUSY, in_existing, 5},   {op::open, EMFILE, in_existing, 4},
        {op::write, ENOSPC, in_existing, 101}, {op::write, EFBIG, in_existing, 101},
        {op::write, EDQUOT, in_existing, 101}, {op::write, EIO, in_existing, 101},
        {op::close, EIO, in_existing, 101},    {op::read, EIO, in_existing, 100},
        {op::read, EBADF, in_existing, 103},   {op::write, EBADF, in_existing, 103},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos_error_code(c.operation, c.path, c.err), c.code)
            << "operation " << static_cast<int>(c.operation) << ", errno " << c.err << ", " << c.path;
}

TEST(RunTimeErrorDeathTest, OneLineOnStandardError)
{
    EXPECT_EXIT(run_time_error(103, "seqstat.dat", "file not open"), ::testing::ExitedWithCode(103),
                "^Run-time error 103: seqstat\\.dat: file not open\n$");
    EXPECT_EXIT(system_error_exit(file_operation::write, "564.elf", ENOSPC), ::testing::ExitedWithCode(101),
                "^Run-time error 101: 564\\.elf: No space left on device\n$");
}

}  // namespace
