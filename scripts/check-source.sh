#!/usr/bin/env bash
# Rejects calls the project bans: they cut texts, share hidden state between
# threads or hand text to a shell.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
pattern='(^|[^_[:alnum:]>.:])(std::)?(strtok|sprintf|vsprintf|strcpy|strcat|gmtime|localtime|system|popen)[[:space:]]*\('
hits=$(grep -rnE "$pattern" src tests --include='*.cpp' --include='*.h' | grep -vE '^\S+:\s*//' || true)
if [[ -n "$hits" ]]; then
  echo "Banned calls (use strtok_r, snprintf, gmtime_r, localtime_r, posix_spawnp):" >&2
  echo "$hits" >&2
  exit 1
fi
