#pragma once
// Loops over all primes of the factor base at once are built twice on
// x86-64 with GCC or Clang: for AVX2 (eight 32-bit lanes, products of
// 32-bit lanes, unsigned minima) and for the baseline (SSE2, which has
// neither); the loader picks the one the processor runs.

#if defined(__x86_64__) && defined(__GNUC__)
#define SEQEXTEND_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SEQEXTEND_VECTOR_CLONES
#endif
