#pragma once
// Fixed-point text of a real, exactly as printf's "%*.*Lf" gives it, without
// printf's cost: the logarithm of every term goes through it.

#include <cstddef>

namespace seqgrow {

// The longest text format_fixed writes for the values it accepts.
constexpr std::size_t fixed_point_max_length = 48;

// Writes x (0 <= x < 2^63) with `decimals` digits after the point (0 .. 9),
// taken to the nearest, ties to even, right-aligned in `width` characters,
// into out (room for fixed_point_max_length characters and width); returns
// the length. Values outside that range are formatted by the C library.
int format_fixed(char* out, long double x, int width, int decimals);

}  // namespace seqgrow
