#!/usr/bin/env bash
# Builds the four programs (without the tests) and shows them at work on the
# bundled example sequences in a scratch directory: seqgrow regenerates them,
# seqcheck checks what it wrote, seqpack packs the .elf files again and the
# .alq files come out byte for byte, seqplot draws them.
# Needs only what building the programs needs: cmake, g++ and make (and,
# for PNG pictures, cairo: libcairo2-dev and pkg-config, which it does not
# install; without them seqplot writes SVG only).
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
cd "$repo"

# Debian packages for the tools that are missing.
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v make >/dev/null || missing+=(make)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Building the programs needs ${missing[*]}; installing them now with apt-get:"
  echo "  apt-get install ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

build="$repo/build-examples"
echo "Building seqgrow, seqpack, seqcheck and seqplot in $build ..."
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSEQTOOLS_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target seqgrow seqpack seqcheck seqplot >/dev/null
bin="$build/bin"

scratch=$(mktemp -d)
cp examples/*.alq "$scratch"/
cd "$scratch"

echo
echo "== seqgrow: regenerates every .alq here into .elf, .log and a summary line"
"$bin/seqgrow"
cat <<'TEXT'

The summary columns: the start value; the index of the last term reached
and its size as log10; the index and log10 of the largest term (blank when
the last term is the largest); the last term itself. 138 reaches 1 (its
last term shown is the prime before 1), 8832 ends at the cycle value 1184,
276 stops at term 490, which cannot be factored without a stored factor
(the sequence is open), and the start value of 144 digits stops at its
successor, above the default limit of 10^144.
TEXT

echo
echo "== seqcheck: checks every line of every .elf (index, factors, successor)"
"$bin/seqcheck" ./*.elf

echo
echo "== seqpack: packs the .elf files again in a copy; the .alq files must not change"
mkdir repacked
cp ./*.elf repacked/
for elf in ./*.elf; do
  name=$(basename "$elf" .elf)
  (cd repacked && "$bin/seqpack" "$name" >/dev/null)
  if cmp -s "$name.alq" "repacked/$name.alq"; then
    echo "${name:0:20}$([ ${#name} -gt 20 ] && echo ...).alq: the same $(wc -c <"$name.alq") bytes"
  else
    echo "${name}.alq: differs after the round trip" >&2
    exit 1
  fi
done

echo
echo "== seqplot: draws the four sequences"
"$bin/seqplot" --title "The example sequences" examples.svg ./*.log
echo "examples.svg (open it in a web browser)"
if grep -q '^SEQTOOLS_PNG:BOOL=ON' "$build/CMakeCache.txt"; then
  "$bin/seqplot" --title "The example sequences" examples.png ./*.log
  echo "examples.png"
fi

echo
echo "Files written in $scratch:"
ls "$scratch"
