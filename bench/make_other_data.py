#!/usr/bin/env python3
"""Writes a test file unlike the generated one, for the whole-run benchmarks: grids whose
shapes make brute force slow in other ways than the generated cases do.

  make_other_data.py OUTPUT
  make_other_data.py --kind KIND OUTPUT

Without --kind it writes the mixed file below. Each KIND writes a file of one kind of data
only, so that a benchmark can tell the kinds apart:
- small: 3000 small cases, Patterns of 1 x 1 to 12 x 12 in Images of up to 80 x 80, over
  alphabets of 1 to 4 values, with planted copies;
- one-value: Patterns of one value in Images of it with foreign marks, sparse or dense, and
  with near misses (a window of the value broken at one cell), in every shape;
- many-values: Patterns of 200 to 256 distinct values (random bytes, a permutation of 0..255
  repeated) in Images of random bytes with planted copies, or tiled with them;
- tall: Patterns of 151 rows and 1 to 16 columns, in tall and in wide Images;
- wide: Patterns of 1 to 16 rows and 151 columns, in wide and in tall Images.

Cases (all within the storage, 151 x 151 Patterns and 1501 x 1501 Images, fixed seed):
- periodic grids full of whole matches: a small tile repeated over the Image, the Pattern a
  window of the same tiling, so that every period-aligned anchor matches whole;
- tiled grids with flips: a Pattern tiled over the Image with a few cells changed, so that
  most anchors fail late and a few match;
- random bytes over a small alphabet with planted copies of the Pattern;
- stripes of marks at another row in each band of columns, so that neighbouring anchors fail
  at different rows: data where comparing first the row where a neighbour failed cannot help;
- no value outside the Pattern's: random cells over the Pattern's own four values with planted
  copies, where no anchor is decided by a foreign cell and finding that costs a pass;
- one foreign cell on every other row, at a random column;
- lines of a foreign value down every 64th column under a Pattern 32 wide, which decide half
  the anchors of every block of 64 or 256 columns and of every vector in it, the other half
  failing at the Pattern's last cell.
"""
import random
import sys


def write_case(out, pattern, image):
    h1, w1, h2, w2 = len(pattern), len(pattern[0]), len(image), len(image[0])
    out.write(b"%d %d %d %d\r\n" % (w1, h1, w2, h2))
    for row in pattern + image:
        out.write(b" ".join(b"%d" % v for v in row) + b"\r\n")


def periodic(rng, rows, cols, prow, pcol, h1, w1):
    tile = [[rng.randrange(4) for _ in range(pcol)] for _ in range(prow)]
    image = [[tile[r % prow][c % pcol] for c in range(cols)] for r in range(rows)]
    pattern = [row[:w1] for row in image[:h1]]
    return pattern, image


def tiled_with_flips(rng, rows, cols, h1, w1, flips):
    pattern = [[rng.randrange(256) for _ in range(w1)] for _ in range(h1)]
    image = [[pattern[r % h1][c % w1] for c in range(cols)] for r in range(rows)]
    for _ in range(flips):
        r, c = rng.randrange(rows), rng.randrange(cols)
        image[r][c] ^= 1
    # A tile is also matched mirrored: half the Image's rows run the other way.
    for r in range(rows // 2, rows):
        image[r].reverse()
    return pattern, image


def planted(rng, rows, cols, h1, w1, alphabet, copies):
    image = [[rng.randrange(alphabet) for _ in range(cols)] for _ in range(rows)]
    pattern = [[rng.randrange(alphabet) for _ in range(w1)] for _ in range(h1)]
    for _ in range(copies):
        r, c = rng.randrange(rows - h1 + 1), rng.randrange(cols - w1 + 1)
        for i in range(h1):
            image[r + i][c:c + w1] = pattern[i]
    return pattern, image


def scattered_stripes(rng, rows, cols, h1, w1, band, period):
    image = [[5] * cols for _ in range(rows)]
    for b in range(0, cols, band):
        for r in range(rng.randrange(period), rows, period):
            image[r][b:b + band] = [6] * len(image[r][b:b + band])
    return [[5] * w1 for _ in range(h1)], image


def foreign_every_other_row(rng, rows, cols, h1, w1):
    image = [[5] * cols for _ in range(rows)]
    for r in range(0, rows, 2):
        image[r][rng.randrange(cols)] = 6
    return [[5] * w1 for _ in range(h1)], image


def half_decided(rows, cols, h1, w1, period):
    pattern = [[5] * w1 for _ in range(h1)]
    pattern[-1][-1] = 4
    # A line at column 3/4 of each period decides the anchors of its middle half, so that a block
    # of 64 or 256 columns, and each vector of 32 or 64 in it, keeps half its anchors.
    line = period * 3 // 4 - 1
    image = [[9 if c % period == line else 5 for c in range(cols)] for _ in range(rows)]
    return pattern, image


def small_cases(rng, out):
    for _ in range(3000):
        h1, w1 = rng.randint(1, 12), rng.randint(1, 12)
        h2, w2 = rng.randint(h1, 80), rng.randint(w1, 80)
        write_case(out, *planted(rng, h2, w2, h1, w1, rng.randint(1, 4), rng.randint(0, 3)))


def one_value(rng, rows, cols, h1, w1, marks, near_misses):
    image = [[5] * cols for _ in range(rows)]
    for _ in range(marks):
        image[rng.randrange(rows)][rng.randrange(cols)] = 6
    # A window of 5s broken at one cell, among marks that leave only it alive.
    for _ in range(near_misses):
        r, c = rng.randrange(rows - h1 + 1), rng.randrange(cols - w1 + 1)
        for i in range(h1):
            image[r + i][c:c + w1] = [5] * w1
        image[r + rng.randrange(h1)][c + rng.randrange(w1)] = 7
    return [[5] * w1 for _ in range(h1)], image


def one_value_cases(rng, out):
    for h1, w1, marks, near in ((1, 1, 2000, 0), (30, 30, 200, 20), (151, 151, 3, 5),
                                (5, 100, 3000, 50), (100, 5, 3000, 50), (12, 40, 20, 0),
                                (60, 60, 40000, 30), (2, 2, 100000, 0)):
        write_case(out, *one_value(rng, 1500, 1500, h1, w1, marks, near))


def many_values(rng, rows, cols, h1, w1, tiled, copies):
    if h1 * w1 >= 256 and rng.randrange(2) == 0:
        order = list(range(256))
        rng.shuffle(order)
        pattern = [[order[(i * w1 + j) % 256] for j in range(w1)] for i in range(h1)]
    else:
        pattern = [[rng.randrange(256) for _ in range(w1)] for _ in range(h1)]
    if tiled:
        image = [[pattern[r % h1][c % w1] for c in range(cols)] for r in range(rows)]
        for _ in range(rows * cols // 500):
            image[rng.randrange(rows)][rng.randrange(cols)] = rng.randrange(256)
    else:
        image = [[rng.randrange(256) for _ in range(cols)] for _ in range(rows)]
    for _ in range(copies):
        r, c = rng.randrange(rows - h1 + 1), rng.randrange(cols - w1 + 1)
        for i in range(h1):
            image[r + i][c:c + w1] = pattern[i]
    return pattern, image


def many_values_cases(rng, out):
    for h1, w1, tiled in ((16, 16, False), (16, 16, True), (20, 20, False), (64, 64, True),
                          (151, 151, False), (10, 150, True), (150, 10, False), (40, 30, True)):
        write_case(out, *many_values(rng, 1500, 1500, h1, w1, tiled, 20))


def tall_cases(rng, out):
    for w1, rows, cols, alphabet in ((1, 1500, 1500, 2), (3, 1500, 300, 2), (8, 1500, 1500, 1),
                                     (16, 1500, 1500, 3), (5, 400, 1500, 2), (2, 1500, 40, 1)):
        write_case(out, *planted(rng, rows, cols, 151, w1, alphabet, 30))


def wide_cases(rng, out):
    for h1, rows, cols, alphabet in ((1, 1500, 1500, 2), (3, 300, 1500, 2), (8, 1500, 1500, 1),
                                     (16, 1500, 1500, 3), (5, 1500, 400, 2), (2, 40, 1500, 1)):
        write_case(out, *planted(rng, rows, cols, h1, 151, alphabet, 30))


KINDS = {"small": small_cases, "one-value": one_value_cases, "many-values": many_values_cases,
         "tall": tall_cases, "wide": wide_cases}


def main():
    rng = random.Random(20261217)
    if len(sys.argv) == 4 and sys.argv[1] == "--kind" and sys.argv[2] in KINDS:
        with open(sys.argv[3], "wb") as out:
            KINDS[sys.argv[2]](rng, out)
            out.write(b"0 0 0 0\r\n")
        return
    # An option it does not know is not a file name to write 50 MB to.
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit("usage: make_other_data.py [--kind %s] OUTPUT" % "|".join(KINDS))
    with open(sys.argv[1], "wb") as out:
        write_case(out, *periodic(rng, 1500, 1500, 3, 4, 150, 150))
        write_case(out, *periodic(rng, 1000, 1501, 1, 7, 40, 100))
        write_case(out, *tiled_with_flips(rng, 1500, 1500, 100, 150, 100))
        write_case(out, *tiled_with_flips(rng, 1200, 1400, 7, 64, 2000))
        write_case(out, *planted(rng, 1500, 1500, 120, 120, 2, 40))
        write_case(out, *planted(rng, 1501, 1501, 20, 33, 3, 400))
        write_case(out, *scattered_stripes(rng, 1500, 1500, 40, 20, 20, 37))
        write_case(out, *scattered_stripes(rng, 1500, 1500, 150, 150, 48, 61))
        # Four values, every one of them in a Pattern of 10000 cells: none foreign.
        write_case(out, *planted(rng, 1500, 1500, 100, 100, 4, 30))
        write_case(out, *foreign_every_other_row(rng, 1500, 1500, 60, 60))
        write_case(out, *half_decided(1500, 1500, 80, 32, 64))
        out.write(b"0 0 0 0\r\n")


if __name__ == "__main__":
    main()
