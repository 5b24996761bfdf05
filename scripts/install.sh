#!/usr/bin/env bash
# install.sh install|uninstall [DIST_DIR]: puts the Linux plug-in and the render tool where hosts and
# shells look, or takes exactly those files away again.
#   PREFIX unset: for the user, ~/.vst and ~/.local/bin.
#   PREFIX=/usr/local (as root): for everybody, PREFIX/lib/vst and PREFIX/bin.
# DIST_DIR is the folder holding the built binaries (default: dist/linux-x86_64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
action=${1:-}
dist=${2:-$root/dist/linux-x86_64}

if [ -n "${PREFIX:-}" ]; then
  plugin_dir=$PREFIX/lib/vst bin_dir=$PREFIX/bin
else
  plugin_dir=$HOME/.vst bin_dir=$HOME/.local/bin
fi
# What goes where: one line per file, "source-name target-folder".
files=(
  "BrickhutReverb.so $plugin_dir"
  "brickhut-render $bin_dir"
)

case "$action" in
  install)
    for entry in "${files[@]}"; do
      read -r name dir <<<"$entry"
      [ -f "$dist/$name" ] || { echo "install: $dist/$name is not built (make build-linux)" >&2; exit 1; }
    done
    for entry in "${files[@]}"; do
      read -r name dir <<<"$entry"
      mkdir -p "$dir"
      install -m 755 "$dist/$name" "$dir/$name"
      echo "installed $dir/$name"
    done
    ;;
  uninstall)
    for entry in "${files[@]}"; do
      read -r name dir <<<"$entry"
      if [ -e "$dir/$name" ]; then
        rm -f "$dir/$name"
        echo "removed $dir/$name"
      fi
    done
    # The plug-in folder is ours to tidy when nothing else is in it; bin folders are shared.
    rmdir "$plugin_dir" 2>/dev/null || true
    ;;
  *)
    echo "usage: install.sh install|uninstall [DIST_DIR]  (PREFIX=... for a system-wide install)" >&2
    exit 2
    ;;
esac
