#!/usr/bin/env bash
# install.sh install|uninstall [DIST_DIR]: puts the Linux plug-in, its LV2 and VST 3 bundles, its
# CLAP file and the render tool where hosts and shells look, or takes exactly those files away again.
#   PREFIX unset: for the user, ~/.vst, ~/.lv2, ~/.vst3, ~/.clap and ~/.local/bin.
#   PREFIX=/usr/local (as root): for everybody, PREFIX/lib/vst, PREFIX/lib/lv2, PREFIX/lib/vst3,
#   PREFIX/lib/clap and PREFIX/bin.
#   DESTDIR=/some/root with PREFIX, for packagers: the same layout staged under DESTDIR (the files
#   work once the tree is moved to /, where the tool finds the plug-in in PREFIX/lib/vst).
# DIST_DIR is the folder holding the built binaries (default: dist/linux-x86_64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
action=${1:-}
dist=${2:-$root/dist/linux-x86_64}
destdir=${DESTDIR:-}

if [ -n "${PREFIX:-}" ]; then
  plugin_dir=$destdir$PREFIX/lib/vst lv2_dir=$destdir$PREFIX/lib/lv2 vst3_dir=$destdir$PREFIX/lib/vst3
  clap_dir=$destdir$PREFIX/lib/clap
  bin_dir=$destdir$PREFIX/bin
elif [ -n "$destdir" ]; then
  echo "install: DESTDIR stages a system-wide install; give PREFIX too (for example PREFIX=/usr)" >&2
  exit 2
else
  plugin_dir=$HOME/.vst lv2_dir=$HOME/.lv2 vst3_dir=$HOME/.vst3 clap_dir=$HOME/.clap bin_dir=$HOME/.local/bin
fi
# What goes where: one line per file or bundle folder, "source-name target-folder".
files=(
  "BrickhutReverb.so $plugin_dir"
  "BrickhutReverb.lv2 $lv2_dir"
  "BrickhutReverb.vst3 $vst3_dir"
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
        # A bundle is replaced whole, so no file of an older version stays in it; its folders
        # (a VST 3 bundle's Contents/...) come along.
        rm -rf "${dir:?}/$name"
        (cd "$dist" && find "$name" -type d) | while read -r sub; do mkdir -p "$dir/$sub"; done
        (cd "$dist" && find "$name" -type f) | while read -r f; do
          case "$f" in *.so) mode=755 ;; *) mode=644 ;; esac
          install -m "$mode" "$dist/$f" "$dir/$f"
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
    for dir in "$plugin_dir" "$lv2_dir" "$vst3_dir" "$clap_dir"; do rmdir "$dir" 2>/dev/null || true; done
    ;;
  *)
    echo "usage: install.sh install|uninstall [DIST_DIR]  (PREFIX=... for a system-wide install, DESTDIR=... to stage it)" >&2
    exit 2
    ;;
esac
