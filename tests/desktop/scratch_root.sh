#!/usr/bin/env bash
# Runs a command as root in a copy-on-write view of the machine's root file system, so that it can
# install into / and remove again without changing the machine, then reports what it left changed.
#
#   scratch_root.sh FOLDER... -- COMMAND [ARGUMENT...]
#
# In a private mount namespace, the root file system is overlaid with a scratch layer in memory;
# /proc, /sys and /dev are bound into it, each FOLDER (at its own path, e.g. the sources, the
# build, a scratch home) is overlaid there in the same way, and COMMAND runs chrooted there. Afterwards each entry that COMMAND left in the
# scratch layer is printed as one line, "KIND PATH" (find's %y: f file, l link, c a deletion,
# d a folder that the machine does not have). Folders that exist on the machine and were only
# written to are not printed, nor is anything below a bound FOLDER. Exits with COMMAND's status.
# Needs root; the overlay and everything in it go when the namespace ends.
set -euo pipefail

if [ -z "${QUILLANE_SCRATCH_ROOT_INSIDE-}" ]; then
  QUILLANE_SCRATCH_ROOT_INSIDE=1 exec unshare --mount --propagation private -- "$0" "$@"
fi
unset QUILLANE_SCRATCH_ROOT_INSIDE

folders=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  folders+=("$(realpath -- "$1")")
  shift
done
[ $# -ge 2 ] || { echo "usage: $0 FOLDER... -- COMMAND [ARGUMENT...]" >&2; exit 2; }
shift

layers=$(TMPDIR=/tmp mktemp -d)
trap 'cd / && umount -R "$layers" && rmdir "$layers"' EXIT
mount -t tmpfs scratch-root "$layers"
mkdir "$layers/upper" "$layers/work" "$layers/merged"
mount -t overlay scratch-root -o "lowerdir=/,upperdir=$layers/upper,workdir=$layers/work" \
  "$layers/merged"
for fs in /proc /sys /dev; do mount --rbind "$fs" "$layers/merged$fs"; done
# Each folder copy-on-write as well, so that COMMAND leaves the sources and the build as they are.
# The overlay's options take the folder through a plain path of our own.
count=0
for folder in "${folders[@]}"; do
  count=$((count + 1))
  layer=$layers/folder$count
  mkdir -p "$layer/lower" "$layer/upper" "$layer/work" "$layers/merged$folder"
  mount --bind "$folder" "$layer/lower"
  mount -t overlay scratch-root \
    -o "lowerdir=$layer/lower,upperdir=$layer/upper,workdir=$layer/work" "$layers/merged$folder"
done

status=0
/usr/sbin/chroot "$layers/merged" "$@" || status=$?

cd "$layers/upper"
while IFS= read -r -d '' entry; do
  path=/${entry#./}
  below_folder=false
  for folder in "${folders[@]}"; do
    case $path/ in "$folder"/*) below_folder=true ;; esac
  done
  $below_folder && continue
  kind=$(stat -c %F -- "$entry")
  if [ -d "$entry" ] && [ ! -L "$entry" ]; then
    [ -d "$path" ] || echo "d $path"
  else
    case $kind in
      "character special file") echo "c $path" ;;
      "symbolic link") echo "l $path" ;;
      *) echo "f $path" ;;
    esac
  fi
done < <(find . -mindepth 1 -print0)
exit "$status"
