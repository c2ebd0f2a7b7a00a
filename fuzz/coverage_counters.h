#pragma once
// The fuzzer's coverage counters (clang's inline 8-bit counters) of the
// whole executable, so that a child process can hand back what an input
// covered. The file that defines this is built without coverage
// instrumentation: in an instrumented file the compiler's own references to
// the section bounds would clash with ours.

#include <cstdint>
#include <span>

std::span<std::uint8_t> coverage_counters();
