#!/usr/bin/env bash
# What a start costs as the programs are linked: gridcount on a file holding only "0 0 0 0"
# against the same tree linked fully static (-DCMAKE_EXE_LINKER_FLAGS=-static), and gridgen
# against copying its file with cat. One hyperfine run per pair, ROUNDS rounds of RUNS runs
# of each command taking turns, so that load from other work falls on both alike.
# Targets: gridcount at most 1.35 times the static build; gridgen at most 1.0 times the copy.
# Where the build's programs carry the C library (-static-pie), the .deb's gridcount, which
# shares it, is measured beside them; and an empty C program linked both ways shows what
# sharing the C library alone costs a start on this machine.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
static=${STATIC_BUILD_DIR:-$root/build-bench-static}
configure "$root" "$static" -DCMAKE_BUILD_TYPE=Release -DGRIDTOOLS_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-static
cmake --build "$static" --target gridgen gridcount >/dev/null
print_build "$static"
[[ $(readelf -l "$static/gridcount") != *"program interpreter"* ]] ||
  { echo "$static/gridcount is not linked statically" >&2; exit 1; }
rounds=$(seq -s, 1 "${ROUNDS:-10}")

# Both builds must write the same bytes, to the console and to trel.sol.
mkdir tiny
printf '0 0 0 0\r\n' >tiny/trel.inp
(cd tiny && "$build/gridcount" >console.txt && cat console.txt trel.sol >../linked.out)
(cd tiny && "$static/gridcount" >console.txt && cat console.txt trel.sol >../static.out)
cmp -s linked.out static.out || { echo "the static gridcount writes other bytes" >&2; exit 1; }

# What sharing the C library costs any program on this machine: an empty C program linked
# as the programs are (position-independent, relocations bound at start) and fully static.
printf 'int main(void) { return 0; }\n' >empty.c
${CC:-cc} -O2 -fPIE -pie -Wl,-z,relro,-z,now empty.c -o empty-linked
${CC:-cc} -O2 -static empty.c -o empty-static

# Without a shell (-N), whose own start would be most of what is measured; the programs read
# no argument after "--", so the round number only tells hyperfine's rounds apart.
twin=$build/shared-libc/gridcount
starts=("$build/gridcount -- {round}" "$static/gridcount -- {round}")
[ -x "$twin" ] && starts+=("$twin -- {round}")
(cd tiny && hyperfine -N --warmup 20 --runs "${RUNS:-100}" --export-csv ../start.csv \
  -L round "$rounds" "${starts[@]}" "$work/empty-linked -- {round}" \
  "$work/empty-static -- {round}" >/dev/null)

# gridgen and cat both start from a shell, which hyperfine subtracts.
"$build/gridgen"
mv trel.inp source.inp
hyperfine --warmup 3 --runs "${RUNS_GEN:-5}" --export-csv gen.csv -L round "$rounds" \
  "$build/gridgen # round {round}" "cat source.inp > copy.inp # round {round}" >/dev/null
cmp -s trel.inp source.inp && cmp -s copy.inp source.inp ||
  { echo "gridgen or cat wrote other bytes" >&2; exit 1; }

for program in gridcount gridgen "shared-libc/gridcount"; do
  [ -x "$build/$program" ] || continue
  needs=$(readelf -d "$build/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | xargs)
  echo "$program needs: ${needs:-no shared library}"
done
for how in mean median least cpu; do
  now=$(${how}_over start.csv "$build/gridcount --")
  fixed=$(${how}_over start.csv "$static/gridcount --")
  echo "gridcount start, $how: ${now}s, static ${fixed}s: gridcount/static = $(ratio "$now" "$fixed") (target <= 1.35)"
  if [ -x "$twin" ]; then
    shared=$(${how}_over start.csv "$twin --")
    echo "  the .deb's gridcount, $how: ${shared}s: shared C library/static = $(ratio "$shared" "$fixed")"
  fi
  empty=$(${how}_over start.csv "$work/empty-linked --")
  empty_fixed=$(${how}_over start.csv "$work/empty-static --")
  echo "  an empty C program, $how: ${empty}s, static ${empty_fixed}s: linked/static = $(ratio "$empty" "$empty_fixed")"
done
for how in mean median least; do
  gen=$(${how}_over gen.csv "$build/gridgen #")
  copy=$(${how}_over gen.csv "cat source.inp > copy.inp #")
  echo "gridgen, $how: ${gen}s, cat copy ${copy}s: gridgen/copy = $(ratio "$gen" "$copy") (target <= 1.0)"
done
