# SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
# Sourced by the bench scripts: the peers they compare with installed when missing, a release
# build outside the source tree keyed by the commit, and medians of alternated timed runs.

# bench_need PACKAGE...: installs the Debian packages that are missing (root or sudo).
bench_need() {
  local missing=() p sudo=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "bench: installing ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}" >/dev/null || {
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
      "${missing[@]}" >/dev/null
  }
}

# bench_build TARGET...: a release build of the targets in a folder of the user's cache named
# after the commit's sources (and a hash of uncommitted changes outside scripts/) and the
# checkout, so the source tree stays clean and a second run of the same code builds nothing. Sets
# bench_dir to the build folder.
bench_build() {
  local root key
  root=$(git rev-parse --show-toplevel)
  # The commit's sources (its tree without scripts/), so a commit of scripts alone builds
  # nothing new.
  key=$(git -C "$root" ls-tree HEAD | grep -v $'\tscripts$' | sha1sum | cut -c1-12)
  # Changes to the scripts alone build nothing new.
  if ! git -C "$root" diff --quiet HEAD -- . ':!scripts' 2>/dev/null; then
    key="$key-$(git -C "$root" diff HEAD -- . ':!scripts' | sha1sum | cut -c1-8)"
  fi
  # A build folder belongs to one checkout (CMake refuses another source folder), so the
  # checkout's place is part of the key too.
  key="$key-$(printf '%s' "$root" | sha1sum | cut -c1-6)"
  bench_dir="${XDG_CACHE_HOME:-$HOME/.cache}/kestrum-bench/$key"
  cmake -S "$root" -B "$bench_dir" -DCMAKE_BUILD_TYPE=Release -DKES_BUILD_TESTS=OFF \
    -DKES_BUILD_BENCH=OFF >/dev/null
  cmake --build "$bench_dir" -j"${BENCH_JOBS:-4}" --target "$@" >/dev/null
}

# bench_tool NAME [LIBS...]: the bench's own C tool bench/tools/NAME.c built into the build
# folder of bench_build (run that first), again when the source is newer. Sets bench_tool_path.
bench_tool() {
  local name=$1 root
  shift
  root=$(git rev-parse --show-toplevel)
  bench_tool_path=$bench_dir/$name
  [ "$bench_tool_path" -nt "$root/bench/tools/$name.c" ] ||
    gcc -O2 -o "$bench_tool_path" "$root/bench/tools/$name.c" "$@"
}

# bench_alternate RUNS NAME1 CMD1 NAME2 CMD2 ...: runs the commands in turn RUNS times (after
# one warm-up round), each directly (no shell, output discarded), and prints the median
# wall-clock time of each and the ratio of each pair.
bench_alternate() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/benchrun.py" "$@"
}
