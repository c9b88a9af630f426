#!/usr/bin/env python3
"""Splits the CPU time of gridcount runs, sampled by `perf record -g`, into the parts of a run.

Reads `perf script -F comm,period,ip,sym,dso` from standard input and prints, for each part,
its CPU time per run in milliseconds, given the number of runs sampled:
  python3 bench/parts.py RUNS [LEAVES] < script.txt
LEAVES, when given, is the same samples written with `--hide-call-graph`, a line each in the
same order: a sample that perf could not unwind at all comes without a call chain, and is then
put in its part by the function it was in (in code without frame pointers, such as the AVX2
kernel's, most samples were lost to "other" so).
A sample is put in the first part whose rule its call chain meets (leaf first):
  start and exit  the program's loading (execve, the dynamic loader) and its exit
  read            the read calls (the kernel copying the file's bytes)
  parse           the text reader: headers, cells, line skips
  count           the counting engine: kernels, foreign-cell marks, block plans
  output          the console and trel.sol: formatting and the write calls
  page faults     first touches of the static storage outside the parts above
  other           anything else (the rest of the kernel, libc helpers at a chain's end)
"""
import re
import sys

KERNEL_START = {"__x64_sys_execve", "load_elf_binary", "do_exit", "__x64_sys_exit_group",
                "mmput", "exit_mmap"}
KERNEL_READ = {"ksys_read", "__x64_sys_read"}
KERNEL_WRITE = {"ksys_write", "__x64_sys_write"}
PARSE = re.compile(r"TextReader|ScanCells|ReadCells|ReadInt|SkipLine|ReadHeader|LoadCase|"
                   r"LoadGrid|ReadGrid|ReadCase|::Load\b|CellReader")
OUTPUT = re.compile(r"TextWriter|Console|ShowProgress|WriteInt|FormatInt|WriteCount|Echo")
OWN = re.compile(r"^(gridcount|rt|os)::")
COMM = "gridcount"  # the command whose samples count


def classify(frames):
  """frames: (sym, dso) pairs, leaf first."""
  syms = [s for s, _ in frames]
  if any(s in KERNEL_START for s in syms) or any("ld-linux" in d for _, d in frames):
    return "start and exit"
  if any(s in KERNEL_READ for s in syms):
    return "read"
  if any(s in KERNEL_WRITE for s in syms):
    return "output"
  user = [(s, d) for s, d in frames if "kernel" not in d]
  for sym, _ in user:
    if PARSE.search(sym):
      return "parse"
    if OUTPUT.search(sym):
      return "output"
    if OWN.search(sym):
      return "count"
  if "asm_exc_page_fault" in syms:
    return "page faults"
  return "other"


def samples(lines):
  period, frames = None, []
  for line in lines:
    line = line.rstrip("\n")
    if not line.strip():
      if period is not None:
        yield period, frames
      period, frames = None, []
      continue
    if not line.startswith((" ", "\t")):
      fields = line.split()
      period = int(fields[-1]) if fields[0] == COMM else None
      frames = []
      continue
    frame = parse_frame(line)
    if frame:
      frames.append(frame)
  if period is not None:
    yield period, frames


def parse_frame(text):
  """(sym, dso) of a frame's "ip sym (dso)" text, or None."""
  match = re.match(r"\s*[0-9a-f]+ (.*) \((.*)\)$", text)
  if not match:
    return None
  return re.sub(r"\+0x[0-9a-f]+$", "", match.group(1)), match.group(2)


def leaves(lines):
  """(period, leaf frame) of each of gridcount's samples in a `--hide-call-graph` script (comm
  period ip sym (dso)), the frame None where it names none."""
  for line in lines:
    fields = line.split(None, 2)
    if len(fields) >= 2 and fields[0] == COMM:
      yield int(fields[1]), parse_frame(fields[2]) if len(fields) == 3 else None


def main():
  runs = int(sys.argv[1])
  leaf_of = None
  if len(sys.argv) > 2:
    with open(sys.argv[2]) as f:
      leaf_of = list(leaves(f))
  chains = list(samples(sys.stdin))
  # The two scripts pair only sample by sample: a leaf taken from another sample would put
  # time in the wrong part, so any mismatch ends the run.
  if leaf_of is not None and [p for p, _ in chains] != [p for p, _ in leaf_of]:
    sys.exit(f"{sys.argv[2]} does not list the same {len(chains)} samples as the call chains")
  parts = {}
  for i, (period, frames) in enumerate(chains):
    if not frames and leaf_of is not None and leaf_of[i][1] is not None:
      frames = [leaf_of[i][1]]
    part = classify(frames)
    parts[part] = parts.get(part, 0) + period
  order = ["start and exit", "read", "parse", "count", "output", "page faults", "other"]
  total = sum(parts.values())
  for part in order:
    print(f"{part}\t{parts.get(part, 0) / runs / 1e6:.2f}")
  print(f"total\t{total / runs / 1e6:.2f}")


if __name__ == "__main__":
  main()
