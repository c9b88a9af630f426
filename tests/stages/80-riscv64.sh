#!/usr/bin/env bash
# 64-bit RISC-V Linux, cross-built and run under qemu-user: the suite on a machine whose
# char is unsigned, with the portable kernels, and the same bytes as the x86-64 programs.
source "$(dirname "${BASH_SOURCE[0]}")/cross.sh"
need_packages g++ cmake make dpkg-dev libgtest-dev googletest qemu-user g++-riscv64-linux-gnu
cross_stage riscv64 cmake/riscv64-linux-gnu.cmake riscv64
