/*
 * Splits a cofactor into primes with a stack of numbers still to be settled. Each number taken off
 * is either accepted as prime or handed to the engines, ECM first, then the sieve or PARI, and the
 * parts of a split go back on the stack to be tested in turn. Engine results pass through
 * engine_results::take and a divisibility check before they are used. The work ends when the stack
 * is empty, or at the first number that cannot be settled, with the reason in the outcome.
 */
#include "seqextend/factor_term.h"

#include <utility>

#include "seqextend/ecm_engine.h"
#include "seqextend/pari_engine.h"
#include "seqextend/quadratic_sieve.h"

namespace seqextend {

namespace {

constexpr std::size_t bpsw_proof_bits = 64;

std::string sized(const mpz_class& n)
{
    std::string text = "C";
    text += std::to_string(decimal_digits(n));
    return text;
}

class cofactor_split {
public:
    cofactor_split(const factoring_rules& rules, engine_results& results, const factoring_reports& reports)
        : rules_(rules), results_(results), reports_(reports)
    {}

    // Call once per object: the result is moved out of work_ on return.
    cofactor_work run(const mpz_class& cofactor)
    {
        pending_.push_back(cofactor);
        while (!pending_.empty()) {
            mpz_class n = std::move(pending_.back());
            pending_.pop_back();
            if (!step(n)) {
                work_.composite = n;
                return std::move(work_);
            }
        }
        work_.outcome = cofactor_outcome::factored;
        return std::move(work_);
    }

private:
    // One number from the stack: a prime is kept, a composite split and its
    // parts put back. False when the work stops here.
    bool step(const mpz_class& n)
    {
        // Stays false for a prime accepted on BPSW alone, which then goes into both primes and
        // probable.
        bool proven = false;
        if (accepted_prime(n, rules_, proven)) {
            work_.primes.push_back(n);
            if (!proven) work_.probable.push_back(n);
            if (reports_.prime_found) reports_.prime_found(n);
            return true;
        }
        const int digits = decimal_digits(n);
        // The size picks the route. By the default rules 30 digits get the short ECM run and then
        // PARI; 60 digits the short run, SIQS, then PARI; 80 digits the full ECM schedule, then
        // PARI's sieve; 96 digits the full schedule and nothing after it.
        const bool sieve_allowed = digits <= rules_.max_cofactor_digits;
        if (sieve_allowed && digits <= rules_.pari_direct_digits) {
            if (run_ecm(n, ecm_prepass(digits))) return true;
            // run_ecm returns false both when its curves are used up and when the deadline passed;
            // only the outcome tells the two apart.
            if (work_.outcome == cofactor_outcome::out_of_time) return false;
            if (uses_siqs(digits) && by_siqs(n)) return true;
            if (out_of_time()) return false;
            return by_pari(n, pari_method::everything, "PARI");
        }
        if (run_ecm(n, ecm_schedule(digits))) return true;
        if (work_.outcome == cofactor_outcome::out_of_time) return false;
        // The size limit bars only the sieves, so ECM has already had its full schedule on this
        // number.
        if (!sieve_allowed) {
            work_.outcome = cofactor_outcome::too_large;
            return false;
        }
        if (uses_siqs(digits) && by_siqs(n)) return true;
        if (out_of_time()) return false;
        return by_pari(n, pari_method::sieve_only, "quadratic sieve");
    }

    bool uses_siqs(int digits) const { return digits >= rules_.siqs_from_digits && digits <= rules_.siqs_to_digits; }

    // The program's own quadratic sieve; false when it found no factor (out
    // of time, a capacity reached, no dependency split n) or its result was
    // refused: PARI then takes the number.
    bool by_siqs(const mpz_class& n)
    {
        if (out_of_time()) return false;
        tell_engine("SIQS on " + sized(n));
        siqs_limits limits;
        limits.deadline = rules_.deadline;
        const siqs_outcome outcome = quadratic_sieve(n, limits);
        if (!outcome.factor) return false;
        const mpz_class checked = results_.take(*outcome.factor);
        if (!is_proper_divisor(n, checked)) {
            refuse("SIQS", n, checked);
            return false;
        }
        pending_.push_back(n / checked);
        pending_.push_back(checked);
        return true;
    }

    // Also records the outcome, so a caller that gets true has only to return false.
    bool out_of_time()
    {
        if (work_clock::now() < rules_.deadline) return false;
        work_.outcome = cofactor_outcome::out_of_time;
        return true;
    }

    void tell_engine(const std::string& what)
    {
        if (reports_.engine) reports_.engine(what);
    }

    void refuse(const std::string& engine, const mpz_class& n, const mpz_class& f)
    {
        if (reports_.refused)
            reports_.refused("refused a result of " + engine + " that is no proper factor of " + sized(n) + ": " +
                             f.get_str());
    }

    // ECM by the schedule; true when a factor was found and both parts are
    // back on the stack.
    bool run_ecm(const mpz_class& n, const std::vector<ecm_level>& levels)
    {
        for (const ecm_level& level : levels) {
            tell_engine("ECM B1=" + std::to_string(static_cast<long>(level.b1)) + " on " + sized(n));
            for (int left = level.curves; left > 0;) {
                if (out_of_time()) return false;
                const ecm_round round = ecm_curves(n, level.b1, left, rules_.ecm_threads, rules_.deadline);
                // Only the curves really run are counted, so after a refused factor the level goes
                // on with those that remain.
                left -= round.curves_run;
                if (!round.factor) continue;
                const mpz_class checked = results_.take(*round.factor);
                if (!is_proper_divisor(n, checked)) {
                    refuse("ECM", n, checked);
                    continue;
                }
                // The factor found is tested first, and kept at once.
                pending_.push_back(n / checked);
                pending_.push_back(checked);
                return true;
            }
        }
        return false;
    }

    // PARI's factorization: every prime it names must divide what is left;
    // the parts go back on the stack to be tested again.
    bool by_pari(const mpz_class& n, pari_method method, const std::string& engine)
    {
        if (out_of_time()) return false;
        tell_engine(engine + " on " + sized(n));
        mpz_class rest = n;
        std::vector<mpz_class> parts;
        for (const mpz_class& reported : pari_factor(n, method)) {
            const mpz_class f = results_.take(reported);
            // The last factor equals what is left and would fail the proper divisor test, so it is
            // taken here. For 15 reported as 3 and 5, 3 leaves rest = 5, and 5 then matches rest.
            if (f == rest) {
                parts.push_back(f);
                rest = 1;
                continue;
            }
            if (!is_proper_divisor(rest, f)) {
                refuse(engine, n, f);
                continue;
            }
            parts.push_back(f);
            rest /= f;
        }
        // Whatever the accepted factors do not cover is kept as a part, so the product of the
        // parts is still n. If 15 came back as 3 and 6, 6 would be refused and the parts would be
        // 3 and 5.
        if (rest > 1) parts.push_back(rest);
        if (parts.size() == 1) {
            // Nothing split: trying again would only loop.
            work_.outcome = cofactor_outcome::unsplit;
            return false;
        }
        for (mpz_class& part : parts) pending_.push_back(std::move(part));
        return true;
    }

    const factoring_rules& rules_;
    // Held by reference, so that the one altered result is counted over all cofactors sharing the
    // object and not once for each.
    engine_results& results_;
    const factoring_reports& reports_;
    // Between steps, the product of these numbers and of work_.primes is the cofactor given to
    // run; every split must put back parts whose product is the number taken off.
    std::vector<mpz_class> pending_;
    cofactor_work work_;
};

}  // namespace

// Counts the characters of the exact decimal text, since mpz_sizeinbase may be one too large in
// base 10. A minus sign would be counted too, hence n >= 1.
int decimal_digits(const mpz_class& n) { return static_cast<int>(n.get_str().size()); }

bool accepted_prime(const mpz_class& n, const factoring_rules& rules, bool& proven)
{
    proven = false;
    if (!pari_strong_probable_prime(n)) return false;
    // BPSW has no pseudoprime below 2^64: there it is a proof.
    proven = mpz_sizeinbase(n.get_mpz_t(), 2) <= bpsw_proof_bits;
    // Here a prime above 64 bits is accepted with proven still false, when regenerating or when it
    // is too long to prove.
    if (proven || rules.regenerating || decimal_digits(n) > rules.prove_digits) return true;
    proven = pari_proves_prime(n);
    // A number that passes BPSW but gets no proof is not accepted, and the caller goes on to treat
    // it as composite.
    return proven;
}

cofactor_work factor_cofactor(const mpz_class& cofactor, const factoring_rules& rules, engine_results& results,
                              const factoring_reports& reports)
{
    return cofactor_split(rules, results, reports).run(cofactor);
}

}  // namespace seqextend
