#include "seqextend/siqs_parameters.h"

#include <array>

namespace seqextend {

namespace {

struct parameter_row {
    int digits;
    siqs_parameters parameters;
};

// Chosen by measurement on semiprimes and the cofactors of aliquot terms;
// docs/seqextend.md gives the table and the figures.
constexpr std::array<parameter_row, 14> parameter_table{{
    {20, {100, 1, 30, 3}},
    {30, {200, 1, 40, 3}},
    {40, {600, 1, 60, 3}},
    {45, {900, 1, 80, 3}},
    {50, {1600, 1, 100, 3}},
    {55, {3300, 1, 100, 4}},
    {60, {5400, 1, 150, 5}},
    {65, {6500, 2, 150, 5}},
    {70, {9000, 4, 150, 5}},
    {75, {12000, 6, 150, 5}},
    {80, {16000, 8, 150, 5}},
    {85, {22000, 10, 150, 5}},
    {90, {30000, 12, 150, 5}},
    {100, {45000, 16, 150, 5}},
}};

}  // namespace

siqs_parameters siqs_parameters_for(int digits)
{
    if (digits <= parameter_table.front().digits) return parameter_table.front().parameters;
    for (std::size_t k = 1; k < parameter_table.size(); ++k) {
        const parameter_row& upper = parameter_table[k];
        if (digits > upper.digits) continue;
        const parameter_row& lower = parameter_table[k - 1];
        siqs_parameters chosen = lower.parameters;
        const double t = static_cast<double>(digits - lower.digits) / (upper.digits - lower.digits);
        chosen.base_size =
            static_cast<std::size_t>(static_cast<double>(lower.parameters.base_size) +
                                     t * static_cast<double>(upper.parameters.base_size - lower.parameters.base_size));
        return chosen;
    }
    return parameter_table.back().parameters;
}

}  // namespace seqextend
