#!/usr/bin/env bash
# version_record.sh RENDER CHANGELOG: the project has one version: the render tool shows it, and the
# change log's newest entry is that version.
set -uo pipefail
render=$1 changelog=$2
shown=$("$render" --version) || { echo "FAILED: --version exits $?"; exit 1; }
version=${shown##* }
newest=$(grep -m1 -E '^## ' "$changelog" | sed 's/^## //')
if [ "$shown" != "brickhut-render (Brickhut Reverb) $version" ] || [ "$newest" != "$version" ]; then
  echo "FAILED: the tool shows '$shown', the change log's newest entry is '$newest'"
  exit 1
fi
echo "version $version: the tool and the change log agree"
