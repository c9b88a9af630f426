#!/usr/bin/env bash
# 64-bit ARM (AArch64) Linux, cross-built and run under qemu-user: the suite, the NEON
# kernels against the scalar reference, and the same bytes as the x86-64 programs.
source "$(dirname "${BASH_SOURCE[0]}")/cross.sh"
need_packages g++ cmake make dpkg-dev libgtest-dev googletest qemu-user g++-aarch64-linux-gnu
cross_stage arm64 cmake/aarch64-linux-gnu.cmake arm64 neon-blocks neon scalar
