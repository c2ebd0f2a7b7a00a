#!/usr/bin/env bash
# Builds seqgrow and regenerates the bundled example sequences in a scratch
# directory, then shows what it wrote.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
cd "$repo"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target seqgrow seqpack >/dev/null
scratch=$(mktemp -d)
cp examples/*.alq "$scratch"/
cd "$scratch"
"$repo/build/bin/seqgrow"
echo
echo "Files written in $scratch:"
ls "$scratch"
