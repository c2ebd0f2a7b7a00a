#!/usr/bin/env bash
# Checks that every C++ file is formatted as .clang-format says. The tree is
# formatted with clang-format 14 (Debian 12's default); other versions format
# some constructs differently, so the check wants that version.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
version=$("$format" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$version" != "14" ]; then
  echo "check-format: $format is version $version; the tree is formatted with clang-format 14" >&2
  exit 1
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run -Werror
echo "check-format: every file formatted"
