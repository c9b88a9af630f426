#!/usr/bin/env bash
# 32-bit x86 Linux, cross-built and linked statically, run natively: the suite, every
# counting kernel the CPU has, and the same bytes as the x86-64 programs.
source "$(dirname "${BASH_SOURCE[0]}")/cross.sh"
need_packages g++ cmake make dpkg-dev libgtest-dev googletest g++-i686-linux-gnu
cross_stage i686 cmake/i686-linux-gnu.cmake "" i386
