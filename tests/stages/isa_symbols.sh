# Shared by the stages: whether code compiled with an instruction set's flags can stand in for
# code that runs on every CPU. An inline function that a file with AVX2 flags calls, and a plain
# file too, is compiled in each (a Debug build always makes an out-of-line copy), as a weak
# symbol; the linker keeps one copy for every caller, which may be the AVX2 one. So no weak
# symbol that an object built with such flags defines may be defined in any other object
# (gridcount/kernels/ops.h: the generic files). Source it after lib.sh; the controls need
# stage_controls.sh too.
#   check_isa_symbols BUILD_DIR     (configured with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
#   check_isa_symbols_controls

# The compiler options that let it use more than the architecture's baseline.
isa_flags='-m(sse|ssse|avx|bmi|popcnt|lzcnt|fma|f16c|movbe|aes|pclmul|sha|gfni|vaes|vpclmulqdq|arch=|cpu=|fpu=)[^ ]*'

# compiled_objects BUILD_DIR: a line "OBJECT FLAGS" for each object of the build's compile
# commands, FLAGS being its instruction-set options joined by commas, or "-" for none.
compiled_objects() {
  local line dir="" object flags
  while IFS= read -r line; do
    case $line in
      *'"directory": '*) dir=$(sed -E 's/.*"directory": "(.*)",?$/\1/' <<<"$line") ;;
      *'"command": '*)
        object=$(sed -E 's/.* -o ([^ ]+) .*/\1/' <<<"$line")
        [[ $object = /* ]] || object=$dir/$object
        flags=$( (grep -oE -- " $isa_flags" <<<"$line" || true) | tr -d ' ' | paste -sd, -)
        echo "$object ${flags:--}"
        ;;
    esac
  done <"$1/compile_commands.json"
}

check_isa_symbols() {
  local build=$1 work status=0 object flags isa=0 plain=0 symbol defined_in
  [ -f "$build/compile_commands.json" ] ||
    { echo "FAIL: $build has no compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS)"; return 1; }
  work=$(mktemp -d)
  # defined: "SYMBOL OBJECT" for every symbol an object defines; weak_isa: "SYMBOL OBJECT FLAGS"
  # for the weak ones of objects built with instruction-set flags.
  while read -r object flags; do
    [ -f "$object" ] || { echo "FAIL: $object, in $build's compile commands, was not built"; status=1; continue; }
    nm -P --defined-only "$object" | awk -v o="$object" '{ print $1, o }' >>"$work/defined"
    if [ "$flags" = - ]; then
      plain=$((plain + 1))
    else
      isa=$((isa + 1))
      nm -P --defined-only "$object" |
        awk -v o="$object" -v f="$flags" '$2 ~ /^[WVvu]$/ { print $1, o, f }' >>"$work/weak_isa"
    fi
  done < <(compiled_objects "$build")
  if [ "$isa" = 0 ]; then
    echo "FAIL: no object of $build was built with an instruction set's flags"
    rm -rf "$work"
    return 1
  fi
  touch "$work/defined" "$work/weak_isa"
  while read -r symbol object flags; do
    defined_in=$(awk -v s="$symbol" -v o="$object" '$1 == s && $2 != o { print $2 }' "$work/defined")
    [ -z "$defined_in" ] && continue
    echo "FAIL: $(c++filt "$symbol"), weak in $object ($flags), is defined in $(echo $defined_in) too"
    status=1
  done <"$work/weak_isa"
  [ "$status" = 0 ] && echo "ok: no weak symbol of the $isa objects of $build built with" \
    "instruction-set flags is defined in another of its $((isa + plain)) objects"
  rm -rf "$work"
  return $status
}

# check_isa_symbols_controls: a plain object and one built with AVX2 flags, each calling
# rt::IsBlank: at -O0 both define it weakly, which the check must fail; with the AVX2 one at -O2,
# where the call is inlined and no copy is left, it must pass.
check_isa_symbols_controls() {
  local work status=0 level
  work=$(mktemp -d)
  for level in O0 O2; do
    mkdir -p "$work/$level"
    local commands=()
    for kind in plain isa; do
      local source=$work/$level/$kind.cc flags=-O0
      printf '#include "runtime/text_reader.h"\nbool %sBlank(unsigned char c) { return rt::IsBlank(c); }\n' \
        "$kind" >"$source"
      [ "$kind" = isa ] && flags="-$level -mavx2"
      local command="c++ -std=c++17 -I$root $flags -o $kind.o -c $source"
      (cd "$work/$level" && $command) || { echo "FAIL: the control's $kind object"; status=1; }
      commands+=("$(printf '{\n  "directory": "%s",\n  "command": "%s",\n  "file": "%s"\n}' \
        "$work/$level" "$command" "$source")")
    done
    (IFS=,; echo "[${commands[*]}]") >"$work/$level/compile_commands.json"
  done
  check_isa_symbols "$work/O2" >"$work/right.log" ||
    { cat "$work/right.log"; echo "FAIL: the control's pair without the fault fails the check"; status=1; }
  must_fail "an inline function in a plain and an AVX2 object" 'rt::IsBlank.*weak in .*isa\.o \(-mavx2\)' \
    check_isa_symbols "$work/O0" || status=1
  rm -rf "$work"
  return $status
}
