#!/usr/bin/env bash
# Fails when a shared library lies in the checked-in station folder: build products belong under
# the build tree, and a stale one would go into every copy of the station.
# Usage: no_build_products.sh STATION_FOLDER
set -euo pipefail
found=$(find "$1" -name '*.so' -o -name '*.so.*')
if [ -n "$found" ]; then
  echo "build products in the station folder:" >&2
  echo "$found" >&2
  exit 1
fi
