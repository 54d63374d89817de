# Cross build for 64-bit RISC-V Linux with Debian's cross compiler; ctest runs
# every test program under qemu's user-mode emulation.
set(QUORLIN_CROSS_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
