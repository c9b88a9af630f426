#!/usr/bin/env bash
# 64-bit little-endian POWER Linux, cross-built and run under qemu-user: the suite on a
# machine whose char is unsigned, with the portable kernels, and the same bytes as the
# x86-64 programs.
source "$(dirname "${BASH_SOURCE[0]}")/cross.sh"
need_packages g++ cmake make dpkg-dev libgtest-dev googletest qemu-user g++-powerpc64le-linux-gnu
cross_stage ppc64el cmake/powerpc64le-linux-gnu.cmake ppc64el
