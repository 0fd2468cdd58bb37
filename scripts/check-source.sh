#!/usr/bin/env bash
# Checks the sources before they are built: the calls the project bans (they cut
# texts, share hidden state between threads or hand text to a shell) and the
# project's format (.clang-format).
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
status=0

pattern='(^|[^_[:alnum:]>.:])(std::|::)?(strtok|sprintf|vsprintf|strcpy|strcat|gmtime|localtime|system|popen)[[:space:]]*\('
hits=$(grep -rnE "$pattern" src tests bench fuzz --include='*.cpp' --include='*.h' 2>/dev/null | grep -vE '^\S+:\s*//' || true)
if [[ -n "$hits" ]]; then
  echo "Banned calls (use strtok_r, snprintf, gmtime_r, localtime_r, posix_spawnp):" >&2
  echo "$hits" >&2
  status=1
fi

formatter=$(command -v clang-format || command -v clang-format-14 || true)
if [[ -z "$formatter" ]]; then
  echo "clang-format is missing: install the clang-format package." >&2
  exit 1
fi
mapfile -t sources < <(find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
unformatted=$("$formatter" --dry-run -Werror "${sources[@]}" 2>&1 | grep -oE '^[^:]+\.(cpp|h):[0-9]+:[0-9]+: error' |
  cut -d: -f1 | sort -u)
if [[ -n "$unformatted" ]]; then
  echo "Not in the project's format (run: clang-format -i FILE):" >&2
  echo "$unformatted" >&2
  status=1
fi
exit $status
