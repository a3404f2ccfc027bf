#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it with the committed style.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
echo "Formatting: ${#files[@]} files checked."
