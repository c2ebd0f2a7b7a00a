// seqgrow_peer: a minimal regenerator on GMP's mpz, the yardstick for
// seqgrow's speed. It expands every .alq file in the current directory with
// the default limit, by the same algorithms (short pass over the 54 primes
// below 256, the stored factors, the remainder as the largest prime; after
// the file's end the full pass over the primes below 65536 with the
// square-root stop, then base-13 Fermat and Baillie-PSW on the cofactor),
// and writes the same .elf, .log and seqstat.dat files through buffered
// streams. Benchmark code only: no help, no limit mode, no parameters, and
// damaged files are not handled beyond the "Non factor read." stop.

#include <gmp.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Walks each sequence term by term: the stored factors of the current index are collected, the
// term is divided down to 1 in w.cofactor, the factor list is sorted and multiplied out as a
// check, and the term is replaced by the sum of its proper divisors. One term_work serves all
// files, so collect must refill its stored list before advance_term reads it. The prime table and
// upper_limit are globals that main fills before the first expansion. The way a sequence ends
// decides its last .elf line and what the summary reports.
constexpr int small_prime_count = 54;
constexpr unsigned prime_bound = 65536;
constexpr double default_upper_limit = 1e144;
constexpr std::uint32_t last_term_index = 65535;
// A computed term equal to one of these ends the sequence; the start itself is not compared. 1184
// and 2620 belong to amicable pairs, and 8128 is perfect.
constexpr unsigned long cycle_values[] = {1184, 2620, 8128};
// A header word holds the term index modulo 4096 in its upper 12 bits and the factor's length in
// 16-bit limbs in the lower 4. For example, 0x0123 announces a factor of 3 limbs for index 18.
constexpr unsigned alq_index_shift = 4;
constexpr unsigned alq_index_mask = 0xFFF;
constexpr unsigned alq_limbs_mask = 0xF;
constexpr unsigned long fermat_base = 13;
constexpr int gmp_bpsw_reps = 1;  // GMP 6.2: trial division and Baillie-PSW, nothing more
constexpr std::size_t stream_buffer = 65536;
constexpr int limb_bits = 16;
constexpr unsigned limb_mask = 0xFFFF;
constexpr double limb_radix = 65536.0;
constexpr long double inverse_ln2 = 1.4426950408889634001235L;
constexpr long double log10_of_2 = 0.3010299957L;
constexpr std::size_t index_prefix_width = 9;
constexpr unsigned start_padding = 6;
constexpr int largest_block_width = 13;
constexpr int data_fault_exit = 1;
constexpr int open_fault_exit = 2;
// Distinct primes of a number below 2^490 (the product of the first 72
// primes exceeds 2^480), with room to spare.
constexpr int list_capacity = 80;

std::vector<unsigned long> primes;  // the 6542 primes below 65536, ascending
mpz_t upper_limit;

void fill_primes()
{
    std::vector<bool> composite(prime_bound, false);
    for (unsigned long p = 2; p < prime_bound; ++p) {
        if (composite[p]) continue;
        primes.push_back(p);
        // Smaller multiples of p already have a smaller prime factor and are marked. The square
        // stays below 2^32, so it fits even a 32-bit unsigned long.
        for (unsigned long m = p * p; m < prime_bound; m += p) composite[m] = true;
    }
}

[[noreturn]] void open_failed(const std::string& path)
{
    std::perror(path.c_str());
    std::exit(open_fault_exit);
}

// A text file written through a stdio stream with a large buffer.
class out_file {
public:
    explicit out_file(const std::string& path) : f_(std::fopen(path.c_str(), "wb"))
    {
        if (!f_) open_failed(path);
        // setvbuf has to come before the first write to the stream.
        std::setvbuf(f_, nullptr, _IOFBF, stream_buffer);
    }
    ~out_file() { std::fclose(f_); }
    out_file(const out_file&) = delete;
    out_file& operator=(const out_file&) = delete;
    void put(const char* s, std::size_t n) { std::fwrite(s, 1, n, f_); }
    void put(const std::string& s) { put(s.data(), s.size()); }
    // The file is opened in binary mode, so these two bytes reach it unchanged on every platform.
    void end_line() { put("\r\n", 2); }

private:
    std::FILE* f_;
};

void append_decimal(std::string& s, const mpz_t z)
{
    const std::size_t old = s.size();
    // mpz_sizeinbase may be one too high in base 10, and mpz_get_str wants two more bytes for a
    // sign and the terminating zero. The second resize cuts the string back to the digits really
    // written.
    s.resize(old + mpz_sizeinbase(z, 10) + 2);
    mpz_get_str(&s[old], 10, z);
    s.resize(old + std::char_traits<char>::length(&s[old]));
}

// log2 as the number library forms it: the 16-bit limbs summed into a
// double, lowest first, then ln / ln 2 in extended precision, rounded to a
// double once.
double log2_of(const mpz_t z)
{
    // Rounds the bit length up to whole 16-bit pieces: 65537 has 17 bits, hence 2 pieces, and the
    // sum becomes 1 + 1 * 65536. The pieces are cut out of GMP's wider limbs by shift and mask.
    const std::size_t pieces = (mpz_sizeinbase(z, 2) + limb_bits - 1) / limb_bits;
    double s = 0.0, w = 1.0;
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::size_t bit = i * limb_bits;
        const mp_limb_t limb = mpz_getlimbn(z, static_cast<mp_size_t>(bit / GMP_NUMB_BITS));
        const auto piece = static_cast<unsigned>((limb >> (bit % GMP_NUMB_BITS)) & limb_mask);
        // The order of summation matters once the value passes 53 bits, because each addition then
        // rounds. Summing from the top could change the last bits of the result.
        s = static_cast<double>(piece) * w + s;
        w = limb_radix * w;
    }
    return static_cast<double>(std::log(static_cast<long double>(s)) * inverse_ln2);
}

// The logarithm is already rounded to a double before this extended-precision product; keeping
// more digits in between could alter the last printed decimal.
long double decimal_log(const mpz_t z) { return static_cast<long double>(log2_of(z)) * log10_of_2; }

void log_line(out_file& log, std::uint32_t index, const mpz_t t)
{
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%4u\t%8.4Lf", static_cast<unsigned>(index), decimal_log(t));
    log.put(line, static_cast<std::size_t>(n));
    log.end_line();
}

void append_index_prefix(std::string& s, std::uint32_t index)
{
    char field[24];
    // Index 7 gives 4 characters and is filled up to 9. Even 65535 takes only 8, so at least one
    // blank precedes the term.
    auto n = static_cast<std::size_t>(std::snprintf(field, sizeof field, " %u .", static_cast<unsigned>(index)));
    while (n < index_prefix_width) field[n++] = ' ';
    s.append(field, n);
}

// A term's prime factors with their exponents.
struct factor_list {
    factor_list()
    {
        for (auto& f : factor) mpz_init(f);
    }
    ~factor_list()
    {
        for (auto& f : factor) mpz_clear(f);
    }
    factor_list(const factor_list&) = delete;
    factor_list& operator=(const factor_list&) = delete;
    mpz_t factor[list_capacity];
    unsigned long exponent[list_capacity] = {};
    int count = 0;
};

// The .alq file in memory, read forward with one word of look-ahead.
class alq_file {
public:
    explicit alq_file(const std::string& path)
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) open_failed(path);
        unsigned char b[2];
        while (std::fread(b, 1, 2, f) == 2) words_.push_back(static_cast<std::uint16_t>(b[0] | b[1] << 8));
        std::fclose(f);
        exhausted_ = words_.empty();
        if (!exhausted_) head_ = words_[pos_++];
    }
    bool exhausted() const { return exhausted_; }

    // The stored factors of the term of this index, in file order.
    void collect(std::uint32_t index, factor_list& stored)
    {
        stored.count = 0;
        // The look-ahead word is the next header. If it belongs to another index, nothing is
        // consumed and the term gets an empty list. Indices are compared modulo 4096, so index
        // 4096 matches a header index of 0.
        while (!exhausted_ && (head_ >> alq_index_shift) == (index & alq_index_mask)) {
            const std::size_t limbs = head_ & alq_limbs_mask;
            mpz_import(stored.factor[stored.count++], limbs, -1, sizeof(std::uint16_t), 0, 0, &words_[pos_]);
            pos_ += limbs;
            // This becomes true as soon as the last entry is taken, while its term is still to be
            // factored. advance_term therefore looks at the stored count as well.
            exhausted_ = pos_ >= words_.size();
            if (!exhausted_) head_ = words_[pos_++];
        }
    }

private:
    std::vector<std::uint16_t> words_;
    std::size_t pos_ = 0;
    std::uint16_t head_ = 0;
    bool exhausted_ = true;
};

// Working numbers of one term's factorization.
struct term_work {
    term_work() { mpz_inits(cofactor, root, product, sigma, sum, power, nullptr); }
    ~term_work() { mpz_clears(cofactor, root, product, sigma, sum, power, nullptr); }
    term_work(const term_work&) = delete;
    term_work& operator=(const term_work&) = delete;
    mpz_t cofactor, root, product, sigma, sum, power;
    factor_list list;
    factor_list stored;
};

void add_small_factor(unsigned long p, term_work& w)
{
    factor_list& l = w.list;
    mpz_set_ui(l.factor[l.count], p);
    unsigned long e = 0;
    // The caller has found that p divides the cofactor, so the exponent ends up at least 1. From
    // 12 with p = 2, two divisions leave 3 and exponent 2.
    while (mpz_cmp_ui(w.cofactor, 1) != 0 && mpz_divisible_ui_p(w.cofactor, p)) {
        mpz_divexact_ui(w.cofactor, w.cofactor, p);
        ++e;
    }
    l.exponent[l.count++] = e;
}

void add_factor(const mpz_t f, term_work& w)
{
    factor_list& l = w.list;
    mpz_set(l.factor[l.count], f);
    // mpz_remove takes out every power of the factor and returns how many there were, so a factor
    // needs to be stored only once whatever its exponent.
    l.exponent[l.count] = mpz_remove(w.cofactor, w.cofactor, l.factor[l.count]);
    ++l.count;
}

enum class outcome { complete, not_factorable, non_factor_read };

outcome guided_way(term_work& w)
{
    for (int j = 0; j < small_prime_count && mpz_cmp_ui(w.cofactor, 1) != 0; ++j)
        if (mpz_divisible_ui_p(w.cofactor, primes[j])) add_small_factor(primes[j], w);
    for (int i = 0; i < w.stored.count; ++i) {
        mpz_srcptr f = w.stored.factor[i];
        // Zero and one are refused before the divisibility test. A factor listed twice for one
        // term also stops here, since its first occurrence has removed all its powers.
        if (mpz_cmp_ui(f, 1) <= 0 || !mpz_divisible_p(w.cofactor, f)) return outcome::non_factor_read;
        add_factor(f, w);
    }
    // What is left is accepted without a primality test. If 2 * 257 * 65537 has 257 stored, the
    // small primes take the 2, the list takes 257, and 65537 remains as the last factor.
    if (mpz_cmp_ui(w.cofactor, 1) != 0) {
        // The largest prime, never stored when it occurs once.
        mpz_set(w.list.factor[w.list.count], w.cofactor);
        w.list.exponent[w.list.count++] = 1;
        mpz_set_ui(w.cofactor, 1);
    }
    return outcome::complete;
}

bool probable_prime(const mpz_t n, term_work& w)
{
    // Overwrites w.power and w.sum, so n must be neither of them. The single Fermat power rejects
    // most composites before the costlier test is tried.
    mpz_set_ui(w.power, fermat_base);
    mpz_sub_ui(w.sum, n, 1);
    mpz_powm(w.power, w.power, w.sum, n);
    return mpz_cmp_ui(w.power, 1) == 0 && mpz_probab_prime_p(n, gmp_bpsw_reps) != 0;
}

outcome unguided_way(term_work& w)
{
    mpz_sqrt(w.root, w.cofactor);
    bool proven = false;
    for (unsigned long d : primes) {
        if (mpz_divisible_ui_p(w.cofactor, d)) {
            add_small_factor(d, w);
            // The root must follow the smaller cofactor, or the loop would go on long after the
            // rest is settled.
            mpz_sqrt(w.root, w.cofactor);
        }
        // No prime up to d divides the cofactor any more, so a root below d proves it to be 1 or
        // prime. For 35, removing 5 leaves 7 with root 2, and the loop ends with 7 proven.
        if (mpz_cmp_ui(w.root, d) < 0) {
            proven = true;
            break;
        }
    }
    // Without the early stop the cofactor has no prime factor below 65536 but may still be
    // composite. A failed test gives up on the term; no attempt is made to split it.
    if (!proven && !probable_prime(w.cofactor, w)) return outcome::not_factorable;
    if (mpz_cmp_ui(w.cofactor, 1) != 0) {
        mpz_set(w.list.factor[w.list.count], w.cofactor);
        w.list.exponent[w.list.count++] = 1;
        mpz_set_ui(w.cofactor, 1);
    }
    return outcome::complete;
}

void sort_and_merge(factor_list& l)
{
    for (int i = 1; i < l.count; ++i)
        for (int j = i; j > 0 && mpz_cmp(l.factor[j - 1], l.factor[j]) > 0; --j) {
            // Swapping leaves every slot an initialised number, which the destructor of the list
            // relies on when it clears all of them.
            mpz_swap(l.factor[j - 1], l.factor[j]);
            std::swap(l.exponent[j - 1], l.exponent[j]);
        }
    int kept = 0;
    for (int i = 0; i < l.count; ++i) {
        // Equal neighbours after sorting are joined by adding their exponents: 2^2, 3, 3 becomes
        // 2^2, 3^2.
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

bool verify(const mpz_t n, term_work& w)
{
    mpz_set_ui(w.product, 1);
    for (int i = 0; i < w.list.count; ++i)
        for (unsigned long e = 0; e < w.list.exponent[i]; ++e) mpz_mul(w.product, w.product, w.list.factor[i]);
    // Compares only the product with the term; it says nothing about whether the factors are
    // prime.
    return mpz_cmp(w.product, n) == 0;
}

void append_factor_list(std::string& s, const factor_list& l)
{
    char digits[24];
    for (int i = 0; i < l.count; ++i) {
        if (i > 0) s += " * ";
        append_decimal(s, l.factor[i]);
        if (l.exponent[i] != 1) {
            const int n = std::snprintf(digits, sizeof digits, "^%lu", l.exponent[i]);
            s.append(digits, static_cast<std::size_t>(n));
        }
    }
}

// Factors n, appends the factor part to the line and replaces n by
// sigma(n) - n.
outcome advance_term(mpz_t n, bool exhausted, term_work& w, std::string& line)
{
    mpz_set(w.cofactor, n);
    w.list.count = 0;
    // The term that used up the file's last entries still takes the guided way. Only terms after
    // it, with an empty stored list, are factored from scratch.
    const bool guided = !exhausted || w.stored.count > 0;
    const outcome o = guided ? guided_way(w) : unguided_way(w);
    // Returning here leaves n as it was and adds nothing to the line, so the caller can still
    // report the term it failed on.
    if (o != outcome::complete) return o;
    sort_and_merge(w.list);
    if (!verify(n, w)) std::puts("E R R O R:   Wrong factorization.");
    append_factor_list(line, w.list);
    // Sigma is the product of 1 + p + ... + p^e over the list. For 12 = 2^2 * 3 this is 7 * 4 =
    // 28, and subtracting n gives the next term, 16.
    mpz_set_ui(w.sigma, 1);
    for (int i = 0; i < w.list.count; ++i) {
        mpz_set_ui(w.sum, 1);
        mpz_set_ui(w.power, 1);
        for (unsigned long e = 0; e < w.list.exponent[i]; ++e) {
            mpz_mul(w.power, w.power, w.list.factor[i]);
            mpz_add(w.sum, w.sum, w.power);
        }
        mpz_mul(w.sigma, w.sigma, w.sum);
    }
    mpz_sub(n, w.sigma, n);
    return o;
}

bool is_cycle_value(const mpz_t t)
{
    for (unsigned long v : cycle_values)
        if (mpz_cmp_ui(t, v) == 0) return true;
    return false;
}

void append_right_aligned(std::string& s, std::uint32_t v, int width)
{
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%*u", width, static_cast<unsigned>(v));
    s.append(text, static_cast<std::size_t>(n));
}

void append_fixed(std::string& s, long double x, int width)
{
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%*.2Lf", width, x);
    s.append(text, static_cast<std::size_t>(n));
}

enum class ending { none, reached_one, cycle, index_bound, upper_limit, not_factorable };

// The index belongs to the term being factored; largest and its index cover computed terms only,
// so the start never counts as the largest.
struct expansion {
    expansion() { mpz_inits(start, term, previous, largest, nullptr); }
    ~expansion() { mpz_clears(start, term, previous, largest, nullptr); }
    expansion(const expansion&) = delete;
    expansion& operator=(const expansion&) = delete;
    mpz_t start, term, previous, largest;
    std::uint32_t index = 0, largest_index = 0;
    bool largest_recorded = false;
    ending end = ending::none;
};

std::string summary_line(expansion& x, std::uint32_t reported_index, mpz_srcptr reported_term)
{
    std::string s;
    std::string digits;
    append_decimal(digits, x.start);
    // Blanks bring the start to a multiple of 6 columns: 4 digits get 2 blanks, 6 get none, 7 get
    // 5.
    s.assign((start_padding - digits.size() % start_padding) % start_padding, ' ');
    s += digits;
    s += ' ';
    append_right_aligned(s, reported_index, 4);
    s += ' ';
    if (mpz_cmp_ui(reported_term, 1) <= 0)
        s += "  0   ";
    else
        append_fixed(s, decimal_log(reported_term), 6);
    s += "  ";
    // The largest term is left out when it is the reported one. The blanks in its place match the
    // block's 2 + 4 + 1 + 6 = 13 columns and keep the last column aligned.
    if (x.largest_recorded && reported_index != x.largest_index) {
        s += "  ";
        append_right_aligned(s, x.largest_index, 4);
        s += ' ';
        append_fixed(s, decimal_log(x.largest), 6);
    } else {
        s.append(largest_block_width, ' ');
    }
    s += "  ";
    append_decimal(s, reported_term);
    return s;
}

std::string expand_sequence(const std::string& file, const std::string& name, term_work& w)
{
    expansion x;
    mpz_set_str(x.start, name.c_str(), 10);
    mpz_set(x.term, x.start);
    alq_file alq(file);
    out_file elf(name + ".elf");
    out_file log(name + ".log");
    std::string line;
    if (mpz_cmp_ui(x.start, 1) > 0) {
        for (;;) {
            line.clear();
            append_index_prefix(line, x.index);
            append_decimal(line, x.term);
            line += " = ";
            alq.collect(x.index, w.stored);
            // advance_term overwrites x.term, but the log line for index 0 and the ending at 1
            // need the old value.
            mpz_set(x.previous, x.term);
            const outcome o = advance_term(x.term, alq.exhausted(), w, line);
            elf.put(line);
            if (o == outcome::non_factor_read) {
                std::puts("E R R O R:  Non factor read.");
                // std::exit skips the destructors of local objects but flushes the open C streams,
                // so the output written so far is kept.
                std::exit(data_fault_exit);
            }
            if (o == outcome::not_factorable) {
                x.end = ending::not_factorable;
                break;
            }
            // The start is logged only once its first step has succeeded, so a start that cannot
            // be factored leaves the log empty.
            if (x.index == 0) log_line(log, 0, x.previous);
            log_line(log, x.index + 1, x.term);
            if (mpz_cmp_ui(x.term, 1) == 0) {
                x.end = ending::reached_one;
                break;
            }
            if (is_cycle_value(x.term)) {
                x.end = ending::cycle;
                break;
            }
            if (x.index == last_term_index) {
                x.end = ending::index_bound;
                break;
            }
            // The tests above leave the index at the term just factored; the limit test below sees
            // it already advanced, with the .elf line closed. The code after the loop depends on
            // this difference.
            ++x.index;
            elf.end_line();
            if (!x.largest_recorded || mpz_cmp(x.term, x.largest) > 0) {
                mpz_set(x.largest, x.term);
                x.largest_index = x.index;
                x.largest_recorded = true;
            }
            if (mpz_cmp(x.term, upper_limit) >= 0) {
                x.end = ending::upper_limit;
                break;
            }
        }
    }
    std::uint32_t reported_index = x.index;
    mpz_srcptr reported_term = x.term;
    line.clear();
    switch (x.end) {
        // Reports the last term before 1. From 12 the terms are 16, 15, 9, 4, 3 and 1, so the
        // summary shows index 5 with 3, and 16 at index 1 as the largest.
        case ending::reached_one: reported_term = x.previous; break;
        case ending::cycle:
            // The index was not advanced for the repeating term, and the last factored line is
            // still open. Hence the + 1 and the line end before the bare term is written.
            reported_index = x.index + 1;
            elf.end_line();
            append_index_prefix(line, x.index + 1);
            append_decimal(line, x.term);
            break;
        case ending::upper_limit:
            append_index_prefix(line, x.index);
            append_decimal(line, x.term);
            break;
        case ending::none:
        case ending::index_bound:
        case ending::not_factorable: break;
    }
    elf.put(line);
    elf.end_line();
    return summary_line(x, reported_index, reported_term);
}

bool has_alq_extension(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // The cast to unsigned char is required because tolower is undefined for negative values other
    // than EOF.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".alq";
}

// Natural order for names of digits: shorter first, then by text.
bool name_less(const std::string& a, const std::string& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

int main()
{
    fill_primes();
    // Takes over the exact value of the double nearest to 1e144, which is not exactly that power
    // of ten.
    mpz_init_set_d(upper_limit, default_upper_limit);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.is_regular_file() && has_alq_extension(entry.path().filename().string()))
            files.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order. Sorting puts 96 before 1000 and makes the order of
    // the summary lines repeatable.
    std::sort(files.begin(), files.end(), name_less);
    std::setvbuf(stdout, nullptr, _IOFBF, stream_buffer);
    out_file seqstat("seqstat.dat");
    term_work w;
    for (const std::string& file : files) {
        const std::string line = expand_sequence(file, file.substr(0, file.size() - 4), w);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        seqstat.put(line);
        seqstat.end_line();
    }
    mpz_clear(upper_limit);
    return 0;
}
