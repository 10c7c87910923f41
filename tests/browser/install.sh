#!/usr/bin/env bash
# Installs the browser tests' npm packages (playwright-core, as the lock file pins it) into a
# folder of the build tree; does nothing when that lock file is installed there already.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=${1:?usage: install.sh TARGET_FOLDER}
mkdir -p "$target"
if cmp -s "$here/package-lock.json" "$target/installed.lock" && [ -d "$target/node_modules/playwright-core" ]; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  echo "npm is missing: run scripts/setup.sh" >&2
  exit 1
fi
cp "$here/package.json" "$here/package-lock.json" "$target/"
(cd "$target" && npm ci --no-audit --no-fund --ignore-scripts)
cp "$here/package-lock.json" "$target/installed.lock"
