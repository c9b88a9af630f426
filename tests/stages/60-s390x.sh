#!/usr/bin/env bash
# A big-endian machine (IBM Z, s390x) Linux, cross-built and run under qemu-user: the suite
# and the same bytes as the x86-64 programs.
source "$(dirname "${BASH_SOURCE[0]}")/cross.sh"
need_packages g++ cmake make dpkg-dev libgtest-dev googletest qemu-user g++-s390x-linux-gnu
cross_stage s390x cmake/s390x-linux-gnu.cmake s390x
