// seqpack_peer: a minimal compactor on GMP's mpz, the yardstick for
// seqpack's speed. It converts every .elf file in the current directory into
// its .alq file by the same rules: the first run of digits of a line is the
// index, the second the term, every further run a factor, a run behind a '^'
// that directly follows a factor's digits its exponent; the factors raised to
// their exponents must multiply to the term; the sorted and merged list's
// difficult factors (above 256, the largest left out when its exponent is 1)
// are stamped with the line's offset from the first index and appended.
// Benchmark code only: no parameters, no capacity checks, no safe rename;
// the display shows each file's last offset.

#include <gmp.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr unsigned long largest_easy_factor = 256;
constexpr unsigned alq_index_shift = 4;
constexpr std::size_t stream_buffer = 65536;
constexpr int open_fault_exit = 2;
constexpr int list_capacity = 80;
constexpr const char* wrong_factorization = "   ***  Wrong factorization  --  nothing stored.";

[[noreturn]] void open_failed(const std::string& path)
{
    std::perror(path.c_str());
    std::exit(open_fault_exit);
}

std::string read_file(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) open_failed(path);
    std::string text;
    char chunk[stream_buffer];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    std::fclose(f);
    return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The next run of digits at or after pos; false at the end of the text.
bool next_run(std::string_view text, std::size_t& pos, std::string_view& run)
{
    while (pos < text.size() && !is_digit(text[pos])) ++pos;
    if (pos >= text.size()) return false;
    const std::size_t first = pos;
    while (pos < text.size() && is_digit(text[pos])) ++pos;
    run = text.substr(first, pos - first);
    return true;
}

unsigned long small_value(std::string_view run)
{
    unsigned long v = 0;
    for (char c : run) v = v * 10 + static_cast<unsigned long>(c - '0');
    return v;
}

struct line_state {
    line_state()
    {
        mpz_inits(term, product, nullptr);
        for (auto& f : factor) mpz_init(f);
    }
    ~line_state()
    {
        mpz_clears(term, product, nullptr);
        for (auto& f : factor) mpz_clear(f);
    }
    line_state(const line_state&) = delete;
    line_state& operator=(const line_state&) = delete;

    void set(mpz_t z, std::string_view run)
    {
        digits.assign(run);
        mpz_set_str(z, digits.c_str(), 10);
    }

    mpz_t term, product;
    mpz_t factor[list_capacity];
    unsigned long exponent[list_capacity] = {};
    int count = 0;
    std::string digits;
};

void sort_and_merge(line_state& l)
{
    for (int i = 1; i < l.count; ++i)
        for (int j = i; j > 0 && mpz_cmp(l.factor[j - 1], l.factor[j]) > 0; --j) {
            mpz_swap(l.factor[j - 1], l.factor[j]);
            std::swap(l.exponent[j - 1], l.exponent[j]);
        }
    int kept = 0;
    for (int i = 0; i < l.count; ++i) {
        if (kept > 0 && mpz_cmp(l.factor[kept - 1], l.factor[i]) == 0) {
            l.exponent[kept - 1] += l.exponent[i];
        } else {
            if (kept != i) {
                mpz_swap(l.factor[kept], l.factor[i]);
                l.exponent[kept] = l.exponent[i];
            }
            ++kept;
        }
    }
    l.count = kept;
}

void print_list(const line_state& l)
{
    for (int i = 0; i < l.count; ++i) {
        if (i > 0) std::fputs(" * ", stdout);
        mpz_out_str(stdout, 10, l.factor[i]);
        if (l.exponent[i] != 1) std::printf("^%lu", l.exponent[i]);
    }
    std::fputc('\n', stdout);
}

// Appends the line's records to `words`.
void store_difficult(line_state& l, unsigned offset, std::vector<std::uint16_t>& words)
{
    sort_and_merge(l);
    const int m = l.count > 0 && l.exponent[l.count - 1] == 1 ? l.count - 1 : l.count;
    const auto stamp = static_cast<std::uint16_t>(offset << alq_index_shift);
    for (int i = 0; i < m; ++i) {
        if (mpz_cmp_ui(l.factor[i], largest_easy_factor) <= 0) continue;
        const std::size_t head = words.size();
        const std::size_t limbs = (mpz_sizeinbase(l.factor[i], 2) + 15) / 16;
        words.resize(head + 1 + limbs);
        mpz_export(&words[head + 1], nullptr, -1, sizeof(std::uint16_t), 0, 0, l.factor[i]);
        words[head] = static_cast<std::uint16_t>(limbs | stamp);
    }
}

void elf_to_alq(const std::string& elf_path, const std::string& alq_path, line_state& l)
{
    const std::string text = read_file(elf_path);
    std::vector<std::uint16_t> words;
    bool first = true;
    unsigned first_index = 0, offset = 0;
    bool line_open = true;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) end = text.size();
        if (end > begin && text[end - 1] == '\r') --end;
        const std::string_view line(text.data() + begin, end - begin);
        begin = next;

        std::size_t pos = 0;
        std::string_view run;
        const unsigned index = next_run(line, pos, run) ? static_cast<unsigned>(small_value(run)) : 0;
        if (first) {
            first_index = index;
            first = false;
        }
        offset = (index - first_index) & 0xFFFF;
        if (next_run(line, pos, run))
            l.set(l.term, run);
        else
            mpz_set_ui(l.term, 0);
        l.count = 0;
        while (next_run(line, pos, run)) {
            l.set(l.factor[l.count], run);
            l.exponent[l.count] = 1;
            if (pos < line.size() && line[pos] == '^') {
                l.exponent[l.count] = next_run(line, pos, run) ? small_value(run) : 0;
            }
            ++l.count;
        }
        mpz_set_ui(l.product, 1);
        for (int i = 0; i < l.count; ++i)
            for (unsigned long e = 0; e < l.exponent[i]; ++e) mpz_mul(l.product, l.factor[i], l.product);
        if (mpz_cmp(l.product, l.term) != 0) {
            if (line_open) {
                std::printf("%u  \n", offset);
                line_open = false;
            }
            print_list(l);
            std::puts(wrong_factorization);
            continue;
        }
        if (l.count > 0) store_difficult(l, offset, words);
    }
    if (line_open) std::printf("%u  \n", offset);

    std::FILE* f = std::fopen(alq_path.c_str(), "wb");
    if (!f) open_failed(alq_path);
    std::vector<unsigned char> bytes(2 * words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        bytes[2 * i] = static_cast<unsigned char>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool has_elf_extension(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".elf";
}

// Natural order for names of digits: shorter first, then by text.
bool name_less(const std::string& a, const std::string& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

int main()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.is_regular_file() && has_elf_extension(entry.path().filename().string()))
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end(), name_less);
    std::setvbuf(stdout, nullptr, _IOFBF, stream_buffer);
    std::fputc('\n', stdout);
    line_state l;
    for (const std::string& file : files) {
        const std::string base = file.substr(0, file.size() - 4);
        std::printf("%s : ", base.c_str());
        elf_to_alq(file, base + ".alq", l);
    }
    return 0;
}
