#!/usr/bin/env bash
# Builds the libFuzzer targets (build-fuzz/, clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every target for a bounded time.
#
#   scripts/fuzz.sh [SECONDS]      SECONDS per target, default 60
#   scripts/fuzz.sh 3600           the longer run: the same with a bigger number
#
# Each target first replays its regression inputs (fuzz/regressions/<target>/),
# then fuzzes from its seed corpus (fuzz/corpus/<target>/) plus what earlier
# runs in this tree found (build-fuzz/fuzz-run/<target>/corpus/). Up to four
# targets run at once. A finding (crash, sanitizer report, disagreement with
# a model, timeout, out of memory) keeps its input in
# build-fuzz/fuzz-run/<target>/ as crash-*, timeout-*, oom-* or leak-*,
# and the script exits non-zero. Logs: build-fuzz/fuzz-run/<target>/log.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [seconds per target]" >&2; exit 2 ;;
esac

# clang, libFuzzer's runtime (libclang-rt-14-dev) and GMP for the models.
packages=(clang libclang-rt-14-dev libgmp-dev cmake)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSEQTOOLS_FUZZ=ON -DSEQTOOLS_TESTS=OFF -DSEQTOOLS_SANITIZE=OFF -DSEQTOOLS_WERROR=ON >/dev/null
cmake --build "$build" -j 4 --target fuzz_all

# The targets write their files to a private directory under TMPDIR; a
# memory file system keeps that from costing disk writes and syncs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

targets=()
for source in fuzz/*_fuzzer.cpp; do
  name=$(basename "$source" .cpp)
  targets+=("${name%_fuzzer}")
done

run_target() {
  local target=$1
  local binary=$PWD/$build/fuzz/${target}_fuzzer
  local dir=$PWD/$build/fuzz-run/$target
  mkdir -p "$dir/corpus"
  : >"$dir/log"
  local regressions=(fuzz/regressions/"$target"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$binary" -artifact_prefix="$dir/" "${regressions[@]}" >>"$dir/log" 2>&1; then
      echo "$target: a regression input fails again (see $dir/log)" >>"$dir/log"
      return 1
    fi
  fi
  "$binary" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2560 -max_len=4096 \
            -print_final_stats=1 -artifact_prefix="$dir/" \
            "$dir/corpus" "fuzz/corpus/$target" >>"$dir/log" 2>&1
}

pids=()
status=0
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do sleep 1; done
  run_target "$target" &
  pids+=("$!")
done
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log=$build/fuzz-run/$target/log
  if wait "${pids[$i]}"; then
    result=clean
  else
    result=FINDING
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  printf '%-16s %-8s %10s runs  cov %s  (%s s)\n' "$target" "$result" "${runs:-?}" "${cov:-?}" "$seconds"
  if [ "$result" = FINDING ]; then
    grep -E 'ERROR|disagreement|deadly|Test unit written|regression' -A3 "$log" | head -40 >&2 || true
  fi
done
exit $status
