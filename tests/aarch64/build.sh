#!/bin/sh
# Builds the AArch64 candidate tests with the cross compiler and runs them
# under qemu-aarch64 on two processor models: "max" (every extension, PMULL
# and SHA3 included) and "cortex-a72" (ARMv8.0 with the crypto extension, no
# SHA3, no SVE). A temporary program until the library builds for AArch64
# and ctest runs these candidates' tests under emulation.
#
#   tests/aarch64/build.sh [BUILD_DIR] [GROUP_FILTER]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$here/build/aarch64-candidates}
filter=${2:-}
mkdir -p "$out"
cxx=aarch64-linux-gnu-g++
flags="-std=c++17 -O2 -Wall -Wextra -Werror -I$here -I$here/include"
# Each candidate file with the flags of its kind; the scalar sources it is
# checked against with none.
build() {  # source extra-flags
  obj="$out/$(echo "$1" | tr / _).o"
  $cxx $flags $2 -c "$here/$1" -o "$obj"
  objects="$objects $obj"
}
objects=
build memory/compare_neon.cpp ""
build memory/move_neon.cpp ""
build transform/transform_neon.cpp ""
# Function08's x86 bit scan has no AArch64 form in this branch yet: the test
# build compiles a copy with the compiler's count in its place.
mkdir -p "$out/patched/memory"
sed 's/__asm__("rep bsf %1, %k0" : "=r"(i) : "r"(bits) : "cc");/i = static_cast<uintptr_t>(__builtin_ctz(bits));/' \
  "$here/memory/masked_compare.cpp" >"$out/patched/memory/masked_compare.cpp"
grep -q __builtin_ctz "$out/patched/memory/masked_compare.cpp"
$cxx $flags -c "$out/patched/memory/masked_compare.cpp" -o "$out/masked_compare.o"
objects="$objects $out/masked_compare.o"
# The same for the normaliser's x86 string stores.
mkdir -p "$out/patched/text"
sed -e 's/__asm__ volatile("rep stosl" : "+D"(p), "+c"(words) : "a"(0) : "memory");/for (; words != 0; --words, p += 4) __builtin_memset(p, 0, 4);/' \
  -e 's/__asm__ volatile("rep stosb" : "+D"(p), "+c"(bytes) : "a"(0) : "memory");/for (; bytes != 0; --bytes) *p++ = 0;/' \
  "$here/text/normalize.cpp" >"$out/patched/text/normalize.cpp"
! grep -q "rep stos" "$out/patched/text/normalize.cpp"
$cxx $flags -c "$out/patched/text/normalize.cpp" -o "$out/normalize.o"
objects="$objects $out/normalize.o"
build text/normalize_neon.cpp ""
build text/percent_decode.cpp ""
aarch64-linux-gnu-gcc -O2 -Wall -Wextra -Werror -I$here -I$here/include \
  -c "$here/tandrel/tandrel_native.c" -o "$out/tandrel.o"
objects="$objects $out/tandrel.o"
build bignum/powmod_mul64.cpp ""
build bignum/powmod_scalar.cpp ""
build bignum/powmod_reference.cpp ""
build search/search_neon.cpp ""
build search/position.cpp ""
build checksum/two_lane_crc_pmull.cpp "-march=armv8-a+crypto"
build checksum/two_lane_crc_pmull_eor3.cpp "-march=armv8.2-a+crypto+sha3"
$cxx -x c -O2 -Wall -Wextra -Werror -I$here -I$here/include -c "$here/checksum/crc_table.c" \
  -o "$out/crc_table.o"
objects="$objects $out/crc_table.o"
for f in checksum/two_lane_crc.cpp transform/transform_scalar.cpp transform/transform_constants.cpp; do
  build $f ""
done
for f in tests/aarch64/main.cpp tests/aarch64/memory_test.cpp tests/aarch64/masked_compare_test.cpp \
  tests/aarch64/transform_test.cpp tests/aarch64/checksum_test.cpp tests/aarch64/search_test.cpp \
  tests/aarch64/normalize_test.cpp tests/aarch64/powmod_test.cpp tests/support/guarded.cpp; do
  build $f ""
done
$cxx -static -o "$out/candidates_test" $objects
status=0
for cpu in max cortex-a72; do
  echo "== qemu-aarch64 -cpu $cpu"
  qemu-aarch64 -cpu $cpu "$out/candidates_test" $filter || status=1
done
exit $status
