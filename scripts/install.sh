#!/usr/bin/env bash
# install.sh install|uninstall [DIST_DIR]: puts the Linux plug-in, its LV2 bundle, its CLAP file and
# the render tool where hosts and shells look, or takes exactly those files away again.
#   PREFIX unset: for the user, ~/.vst, ~/.lv2, ~/.clap and ~/.local/bin.
#   PREFIX=/usr/local (as root): for everybody, PREFIX/lib/vst, PREFIX/lib/lv2, PREFIX/lib/clap and
#   PREFIX/bin.
# DIST_DIR is the folder holding the built binaries (default: dist/linux-x86_64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
action=${1:-}
dist=${2:-$root/dist/linux-x86_64}

if [ -n "${PREFIX:-}" ]; then
  plugin_dir=$PREFIX/lib/vst lv2_dir=$PREFIX/lib/lv2 clap_dir=$PREFIX/lib/clap bin_dir=$PREFIX/bin
else
  plugin_dir=$HOME/.vst lv2_dir=$HOME/.lv2 clap_dir=$HOME/.clap bin_dir=$HOME/.local/bin
fi
# What goes where: one line per file or bundle folder, "source-name target-folder".
files=(
  "BrickhutReverb.so $plugin_dir"
  "BrickhutReverb.lv2 $lv2_dir"
  "BrickhutReverb.clap $clap_dir"
  "brickhut-render $bin_dir"
)

case "$action" in
  install)
    for entry in "${files[@]}"; do
      read -r name dir <<<"$entry"
      [ -e "$dist/$name" ] || { echo "install: $dist/$name is not built (make build-linux)" >&2; exit 1; }
    done
    for entry in "${files[@]}"; do
      read -r name dir <<<"$entry"
      mkdir -p "$dir"
      if [ -d "$dist/$name" ]; then
        # A bundle is replaced whole, so no file of an older version stays in it.
        rm -rf "${dir:?}/$name"
        mkdir "$dir/$name"
        for f in "$dist/$name"/*; do
          case "$f" in *.so) mode=755 ;; *) mode=644 ;; esac
          install -m "$mode" "$f" "$dir/$name/"
        done
      else
        install -m 755 "$dist/$name" "$dir/$name"
      fi
      echo "installed $dir/$name"
    done
    ;;
  uninstall)
    for entry in "${files[@]}"; do
      read -r name dir <<<"$entry"
      if [ -e "$dir/$name" ]; then
        rm -rf "${dir:?}/$name"
        echo "removed $dir/$name"
      fi
    done
    # The plug-in folders are ours to tidy when nothing else is in them; bin folders are shared.
    for dir in "$plugin_dir" "$lv2_dir" "$clap_dir"; do rmdir "$dir" 2>/dev/null || true; done
    ;;
  *)
    echo "usage: install.sh install|uninstall [DIST_DIR]  (PREFIX=... for a system-wide install)" >&2
    exit 2
    ;;
esac
