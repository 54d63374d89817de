#!/bin/sh
# Instructions one call executes, counted under qemu-aarch64: the program
# runs the call k + 1 times and once, with one line per executed instruction
# in qemu's log; the difference over k is the call's count. Needs the objects
# tests/aarch64/build.sh left in BUILD_DIR.
#
#   tests/aarch64/count.sh BUILD_DIR CPU ROUTINE SIZE [K]
#
# ROUTINE crc32, crc32_ieee, mpz_powm or mpz_powm_even runs the peers of
# count_peers.cpp, linked against Debian's arm64 zlib1g, libisal2 and
# libgmp10 unpacked (apt-get download, dpkg -x) into PEERS (default
# BUILD_DIR/../arm64-peers/root); nothing is installed.
set -eu
out=$1 cpu=$2 routine=$3 size=$4 k=${5:-4}
here=$(cd "$(dirname "$0")/../.." && pwd)
if [ ! -x "$out/count" ] || [ "$here/tests/aarch64/count.cpp" -nt "$out/count" ]; then
  aarch64-linux-gnu-g++ -std=c++17 -O2 -Wall -Wextra -Werror -I"$here" -I"$here/include" \
    -c "$here/tests/aarch64/count.cpp" -o "$out/count.o"
  aarch64-linux-gnu-g++ -std=c++17 -O3 -march=armv8-a -Wall -Wextra -Werror \
    -c "$here/tests/aarch64/count_peer_loops.cpp" -o "$out/count_peer_loops.o"
  objs=$(ls "$out"/*.o | grep -v -e main.cpp -e _test.cpp -e count -e guarded)
  aarch64-linux-gnu-g++ -static -o "$out/count" "$out/count.o" "$out/count_peer_loops.o" $objs
fi
case $routine in
crc32 | crc32_ieee | mpz_powm*)
  peers=${PEERS:-$out/../arm64-peers/root}
  libs="$peers/usr/lib/aarch64-linux-gnu:$peers/lib/aarch64-linux-gnu"
  if [ ! -x "$out/count_peers" ]; then
    aarch64-linux-gnu-g++ -std=c++17 -O2 -Wall -Wextra -Werror \
      "$here/tests/aarch64/count_peers.cpp" -o "$out/count_peers" \
      -L"$peers/usr/lib/aarch64-linux-gnu" -L"$peers/lib/aarch64-linux-gnu" \
      -l:libgmp.so.10 -l:libz.so.1 -l:libisal.so.2
  fi
  run() {
    qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH="$libs" -cpu "$cpu" -singlestep \
      -d nochain,exec -D /dev/stderr "$out/count_peers" "$routine" "$size" "$1" 2>&1 >/dev/null |
      grep -c '^Trace'
  }
  many=$(run $((k + 1)))
  one=$(run 1)
  echo "$routine $size $(((many - one) / k))"
  exit 0
  ;;
esac
run() {
  qemu-aarch64 -cpu "$cpu" -singlestep -d nochain,exec -D /dev/stderr "$out/count" \
    "$routine" "$size" "$1" 2>&1 >/dev/null | grep -c '^Trace'
}
many=$(run $((k + 1)))
one=$(run 1)
echo "$routine $size $(( (many - one) / k ))"
