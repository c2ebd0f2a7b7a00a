/*
 * Pins down how a failed file operation becomes a numbered run-time error, and what the process
 * prints and runs on its way out. The first test checks the mapping as a plain function call. The
 * others end the process, so they run as death tests, which match the child's exit code and its
 * standard error. Small registered actions print one letter each, making their order visible in
 * that text.
 */
#include "platform/run_time_error.h"

#include <cerrno>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/scratch_directory.h"

using namespace platform;

namespace {

TEST(RunTimeError, ErrnoToDosNumber)
{
    scratch_directory dir;
    // Nothing creates the directory "none", so the second path lacks its parent while the first
    // lacks only the file.
    std::string in_existing = dir.path("x.alq"), in_missing = dir.path("none/x.alq");
    using op = file_operation;
    struct case_t {
        op operation;
        int err;
        std::string path;
        int code;
    };
    // The number depends on more than errno. ENOENT gives 2 when the parent directory exists or
    // the path is a bare name, but 3 when the parent is missing; EIO gives 100 for a read and 101
    // for a write or close.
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
    // The ^ and $ anchors make the match cover the child's whole standard error, so an extra line
    // would fail the test.
    EXPECT_EXIT(run_time_error(103, "seqstat.dat", "file not open"), ::testing::ExitedWithCode(103),
                "^Run-time error 103: seqstat\\.dat: file not open\n$");
    EXPECT_EXIT(system_error_exit(file_operation::write, "564.elf", ENOSPC), ::testing::ExitedWithCode(101),
                "^Run-time error 101: 564\\.elf: No space left on device\n$");
}

// Actions that say on stderr when they run.
template <char Mark>
void say()
{
    // There is no terminating zero, so sizeof is 2: the letter and the newline.
    const char line[] = {Mark, '\n'};
    (void)::write(2, line, sizeof line);
}

// Registers in the order t, j, f, g, u, which differs from the order of the steps; two steps get
// two actions each, to show the order within a step. Call it inside the death statement, so that
// the actions are registered in the child alone.
void register_one_of_each_step()
{
    run_at_error_exit(exit_step::remove_temporaries, say<'t'>);
    run_at_error_exit(exit_step::finish_job, say<'j'>);
    run_at_error_exit(exit_step::flush_output, say<'f'>);
    run_at_error_exit(exit_step::flush_output, say<'g'>);
    run_at_error_exit(exit_step::remove_temporaries, say<'u'>);
}

TEST(RunTimeErrorDeathTest, RegisteredActionsRunByStepAroundTheReport)
{
    // Whatever the order of registration: the output flushed before the
    // report, the job's hook after it, the temporaries last; within a step,
    // in the order registered.
    EXPECT_EXIT(
        {
            register_one_of_each_step();
            run_time_error(101, "564.elf", "disk full");
        },
        ::testing::ExitedWithCode(101), "^f\ng\nRun-time error 101: 564\\.elf: disk full\nj\nt\nu\n$");
}

TEST(RunTimeErrorDeathTest, QuietEndRunsOnlyTheRemoval)
{
    // The pattern has no f, g, j or report line: only the two removal actions ran, t before u as
    // registered.
    EXPECT_EXIT(
        {
            register_one_of_each_step();
            end_without_temporaries(7);
        },
        ::testing::ExitedWithCode(7), "^t\nu\n$");
}

}  // namespace
