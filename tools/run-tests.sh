#!/usr/bin/env bash
# Installs what the build and the tests need and is missing (tools/install-deps.sh --test),
# builds every configuration (plain, AddressSanitizer with UndefinedBehaviorSanitizer,
# ThreadSanitizer) and runs every test. A failure in one configuration does not stop the others:
# each is built and tested, every failure is listed at the end, and the exit status is non-zero
# when any step failed.
set -uo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --test || exit 1
jobs=$(nproc)
failed=()
for preset in default asan tsan; do
  echo "=== configuration: $preset"
  if ! cmake --preset "$preset" >/dev/null; then
    failed+=("$preset: configure")
    continue
  fi
  if ! cmake --build --preset "$preset" -j "$jobs"; then
    failed+=("$preset: build")
    continue
  fi
  if ! ctest --preset "$preset" -j "$jobs"; then
    # ctest keeps the names of the failed tests of its last run.
    if [[ -s build/$preset/Testing/Temporary/LastTestsFailed.log ]]; then
      while IFS= read -r line; do failed+=("$preset: test ${line#*:}"); done \
        <"build/$preset/Testing/Temporary/LastTestsFailed.log"
    else
      failed+=("$preset: tests")
    fi
  fi
done
if ((${#failed[@]})); then
  echo "=== failed:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "=== every configuration passed"
