// The .alq reader and the expansion of a sequence (expand_sequence) on a
// fuzzed .alq file, with a small upper limit so that every run ends soon.
//
// Input: byte 0 gives the length L (1 to 8) of the start value, bytes 1 .. L
// the start value (little-endian); the rest is the .alq file. A byte 0 of
// 0xFF announces a long start value instead: byte 1 gives its length L
// (1 to 104 bytes, the longest whose decimal digits still make a file name),
// bytes 2 .. L + 1 the start value. Only terms above 2^480 have stored
// factors of 16 limbs or more, the factors of extended records.
//
// The expansion may end the program, and that is an orderly outcome for a
// damaged file: exit 1 after "E R R O R:  Non factor read." (or the message
// of a term with too many records, or of an extended record with a limb
// count out of range), exit 100 for a file that ends inside a record.
// libFuzzer would take any exit for a crash, so each input runs in a child
// process; the child hands its coverage counters back to the
// fuzzer through shared memory, whatever way it ends (exit and _exit are
// wrapped at link time: -Wl,--wrap=exit,--wrap=_exit), so the search stays
// guided. The parent then checks:
//   - the child ended with 0, 1 or 100, with the message that belongs to it;
//   - every line of the .elf written so far is consistent: indexes count up
//     from 0, each factor list multiplies to its term, and each term is
//     sigma(list) - term of the line before (sigma as the program forms it
//     from the list it printed).
// A sanitizer report in the child ends it through libFuzzer's death
// callback (exit code 77), which the parent reports as a crash.
//
// A sequence that runs into a cycle the program does not stop at (6, 28,
// 220, ...) goes on to the index bound 65535, which takes seconds here. The
// child has a budget of CPU time far above what every other input needs;
// when it is used up the child ends with its counters, and the parent
// checks the lines written so far. The ending at the index bound is tested
// by the whole-program tests.

#include <gmpxx.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fuzz/coverage_counters.h"
#include "fuzz/fuzz_support.h"
#include "platform/run_time_error.h"
#include "platform/text_file.h"
#include "seqgrow/expand_sequence.h"
#include "seqgrow/expansion_run.h"
#include "seqgrow/trial_division.h"
#include "seqgrow/upper_limit.h"
#include "tal/channels.h"
#include "tal/prime_table.h"

using namespace platform;
using namespace numbers;
using namespace formats;
using namespace seqgrow;

extern "C" {
[[noreturn]] void __real_exit(int code);
[[noreturn]] void __real__exit(int code);
}

namespace {

using fuzz::fail;

// The limit mode's 10^12: sequences from start values up to 2^64 end after
// a few dozen terms, or at once.
constexpr const char* limit_mantissa = "1";
constexpr const char* limit_exponent = "12";
constexpr int max_start_bytes = 8;
// Byte 0 of an input with a long start value, and the longest one: 2^832 has
// 251 digits, and with ".alq" the name has the 255 bytes a file name may.
constexpr std::uint8_t long_start_mark = 0xFF;
constexpr int max_long_start_bytes = 104;
// libFuzzer's death callback ends a process with this after a sanitizer report.
constexpr int fuzzer_error_exit = 77;
// The child's budget of CPU time, and its exit code when it is used up.
constexpr long budget_microseconds = 150000;
constexpr int budget_exit = 99;
// Lines of the .elf checked: more than any sequence below the limit has; the
// long runs into a cycle repeat themselves.
constexpr std::size_t checked_lines = 2000;

const char* const screen_file = "screen.txt";
const char* const errors_file = "errors.txt";
const char* const seqstat_file = "seqstat.dat";

bool in_child = false;
std::uint8_t* shared_counters = nullptr;

std::size_t counter_bytes() { return coverage_counters().size(); }

[[noreturn]] void leave_child(int code)
{
    std::memcpy(shared_counters, coverage_counters().data(), counter_bytes());
    __real__exit(code);
}

void redirect(int fd, const char* path)
{
    int f = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (f < 0 || ::dup2(f, fd) < 0) __real__exit(fuzzer_error_exit);
    ::close(f);
}

void budget_used_up(int) { leave_child(budget_exit); }

[[noreturn]] void run_child(const std::string& dir, const std::string& entry)
{
    in_child = true;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPROF, budget_used_up);
    itimerval budget{};
    budget.it_value.tv_sec = budget_microseconds / 1000000;
    budget.it_value.tv_usec = budget_microseconds % 1000000;
    ::setitimer(ITIMER_PROF, &budget, nullptr);
    if (::chdir(dir.c_str()) != 0) leave_child(fuzzer_error_exit);
    redirect(STDOUT_FILENO, screen_file);
    redirect(STDERR_FILENO, errors_file);
    {
        text_writer seqstat{std::string(seqstat_file)};
        written_elf_files written;
        progress_line progress(false, false);
        expansion_run run{false, std::nullopt, nullptr, progress};
        expand_sequence("", entry, seqstat, written, run);
        seqstat.close();
    }
    text_writer::screen().flush();
    leave_child(0);
}

std::string file_in(const std::string& dir, const char* name) { return fuzz::read_file(dir + "/" + name); }

// sigma of a printed factor list: the product of 1 + p + ... + p^e.
mpz_class list_sigma(const std::vector<std::pair<mpz_class, unsigned long>>& list)
{
    mpz_class s = 1;
    for (const auto& [p, e] : list) {
        mpz_class sum = 1, power = 1;
        for (unsigned long k = 0; k < e; ++k) {
            power *= p;
            sum += power;
        }
        s *= sum;
    }
    return s;
}

bool parse_number(std::string_view text, mpz_class& v)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    v.set_str(std::string(text), 10);
    return true;
}

std::string trim(std::string_view s)
{
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

// Checks every line of the .elf: " <index> .<blanks><term>[ = <factors>]".
// After a run cut short (by its budget or by an error exit) only the
// complete lines count, and only what the factor parts imply is checked.
void check_elf(const std::string& elf, const mpz_class& start, bool cut_short, const std::string& context)
{
    std::vector<std::string_view> lines;
    std::string_view rest(elf);
    while (lines.size() < checked_lines) {
        const std::size_t end = rest.find("\r\n");
        if (end == std::string_view::npos) {
            if (!rest.empty() && !cut_short) lines.push_back(rest);  // the line the program stopped in
            break;
        }
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 2);
    }
    if (start <= 1) {
        FUZZ_CHECK(cut_short || elf == "\r\n", context + ": the .elf of a start value below 2 is one empty line");
        return;
    }
    mpz_class expected = start;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::string where = context + ": .elf line " + std::to_string(i) + " '" + std::string(line) + "'";
        const std::size_t dot = line.find(" .");
        FUZZ_CHECK(dot != std::string_view::npos, where + ": no index field");
        mpz_class index;
        FUZZ_CHECK(parse_number(trim(line.substr(0, dot)), index), where + ": bad index");
        const std::size_t eq = line.find(" = ");
        mpz_class term;
        FUZZ_CHECK(
            parse_number(
                trim(line.substr(dot + 2, eq == std::string_view::npos ? std::string_view::npos : eq - dot - 2)), term),
            where + ": bad term");
        // The closing line of a cycle or of the limit has no factor part.
        const bool closing = eq == std::string_view::npos;
        FUZZ_CHECK(index == i, where + ": index out of step");
        FUZZ_CHECK(term == expected,
                   where + ": the term is not sigma - n of the line before (expected " + expected.get_str() + ")");
        if (closing) continue;
        std::vector<std::pair<mpz_class, unsigned long>> list;
        std::string_view factors = line.substr(eq + 3);
        while (!factors.empty()) {
            const std::size_t star = factors.find(" * ");
            const std::string_view item = factors.substr(0, star);
            const std::size_t caret = item.find('^');
            mpz_class p, e = 1;
            FUZZ_CHECK(parse_number(item.substr(0, caret), p), where + ": bad factor");
            if (caret != std::string_view::npos)
                FUZZ_CHECK(parse_number(item.substr(caret + 1), e) && e > 1, where + ": bad exponent");
            list.emplace_back(p, e.get_ui());
            factors = star == std::string_view::npos ? std::string_view() : factors.substr(star + 3);
        }
        if (list.empty()) continue;  // a term that could not be factored, or the stop
        mpz_class product = 1;
        for (std::size_t k = 0; k < list.size(); ++k) {
            FUZZ_CHECK(k == 0 || list[k - 1].first < list[k].first, where + ": factors not ascending");
            mpz_class power;
            mpz_pow_ui(power.get_mpz_t(), list[k].first.get_mpz_t(), list[k].second);
            product *= power;
        }
        FUZZ_CHECK(product == term, where + ": the factors do not multiply to the term");
        expected = list_sigma(list) - term;
    }
}

void check_outcome(int status, const std::string& dir, const mpz_class& start, const std::string& context)
{
    const std::string errors = file_in(dir, errors_file);
    const std::string screen = file_in(dir, screen_file);
    if (WIFSIGNALED(status))
        fail(context + ": the expansion died of signal " + std::to_string(WTERMSIG(status)) + "\n" + errors);
    const int code = WEXITSTATUS(status);
    const std::string all = "\nscreen:\n" + screen + "\nstderr:\n" + errors;
    switch (code) {
        case 0:
            FUZZ_CHECK(errors.empty(), context + ": exit 0 with a report on stderr" + all);
            FUZZ_CHECK(file_in(dir, seqstat_file).find("\r\n") != std::string::npos,
                       context + ": no summary line" + all);
            break;
        case exit_code::data_fault:
            FUZZ_CHECK(screen.find("E R R O R:  Non factor read.") != std::string::npos ||
                           screen.find("E R R O R:  More than") != std::string::npos ||
                           (errors.find(".alq: damaged record at term ") != std::string::npos &&
                            errors.find("(16 to 32 allowed)") != std::string::npos),
                       context + ": exit 1 without its message" + all);
            break;
        case dos_error::read_error:
            FUZZ_CHECK(errors.rfind("Run-time error 100: ", 0) == 0 && errors.find(".alq") != std::string::npos,
                       context + ": exit 100 without its message" + all);
            break;
        case budget_exit: break;
        default: fail(context + ": exit code " + std::to_string(code) + all);
    }
    const std::string elf_name = start.get_str() + ".elf";
    // The .alq is opened first: a file cut inside its first record ends the
    // program before the .elf exists.
    if (code != 0 && !std::filesystem::exists(dir + "/" + elf_name)) return;
    check_elf(file_in(dir, elf_name.c_str()), start, code != 0, context);
}

void clear_directory(const std::string& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove(entry.path());
}

}  // namespace

// A fork copies the page tables of everything the parent has touched: a
// small quarantine of freed memory keeps the parent small and the forks
// fast (a use after free is still caught while the block is quarantined).
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" [[noreturn]] void __wrap_exit(int code)
{
    if (in_child) leave_child(code);
    __real_exit(code);
}

extern "C" [[noreturn]] void __wrap__exit(int code)
{
    if (in_child) leave_child(code);
    __real__exit(code);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silence_screen();
    fuzz::private_directory("seqtools-fuzz-alq");
    void* shared = ::mmap(nullptr, counter_bytes(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) fail("cannot map the shared counters");
    shared_counters = static_cast<std::uint8_t*>(shared);
    make_prime_table(prime_table_size);
    fill_small_primes(small_prime_count);
    channels[0] = &text_writer::screen();
    channel_count = 1;
    if (!set_upper_limit(limit_mantissa, limit_exponent)) fail("cannot set the upper limit");
    text_writer::screen().flush();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::byte_reader in(data, size);
    const std::uint8_t length = in.byte();
    const int start_bytes =
        length == long_start_mark ? 1 + in.byte() % max_long_start_bytes : 1 + length % max_start_bytes;
    mpz_class start = 0;
    for (int i = 0; i < start_bytes; ++i) start += mpz_class(in.byte()) << (8 * i);
    const std::string_view alq = in.rest();
    const std::string name = start.get_str();
    const std::string& dir = fuzz::private_directory("");
    clear_directory(dir);
    fuzz::write_file(dir + "/" + name + ".alq", reinterpret_cast<const std::uint8_t*>(alq.data()), alq.size());

    const pid_t child = ::fork();
    if (child < 0) fail("fork failed");
    if (child == 0) run_child(dir, name + ".alq");
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) fail("waitpid failed");
    }
    std::uint8_t* own = coverage_counters().data();
    for (std::size_t i = 0; i < counter_bytes(); ++i) own[i] = std::max(own[i], shared_counters[i]);
    std::memset(shared_counters, 0, counter_bytes());
    check_outcome(status, dir, start,
                  "start " + name + ", .alq hex " +
                      fuzz::hex_bytes(reinterpret_cast<const std::uint8_t*>(alq.data()), alq.size()));
    return 0;
}
