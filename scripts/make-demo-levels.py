#!/usr/bin/env python3
"""Draws the demo's levels from a fixed seed, solves each with `slidekit solve`
and writes examples/demo/databases/levelsData.sql, easiest first.

    python3 scripts/make-demo-levels.py [--slidekit build/default/app/slidekit] [--out PATH]

The same seed and solver give the same file, so a change to it is a change
to the levels. Sliding-block levels are random 6x6 boards (the lead block 'A'
in the third row from the top, leaving to the right); number-tile levels are
solved layouts of order 3 and 4 scrambled by random slides, so every one is
solvable. Only the solver's fewest-move counts are kept, never the walk's.
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

SEED = 20270104
BLOCK_LEVELS = 40
TILE_LEVELS = {3: 10, 4: 10}
LEAD_ROW = 2  # from the top: the exit is on the right of this row


def draw_block_board(rng):
    """A 6x6 board as 36 characters, row by row from the top."""
    grid = [["."] * 6 for _ in range(6)]
    lead_x = rng.randint(0, 2)
    grid[LEAD_ROW][lead_x] = grid[LEAD_ROW][lead_x + 1] = "A"
    letters = iter("BCDEFGHIJKLMNOPQRSTUVWXYZ")
    for _ in range(rng.randint(10, 16)):
        length = 2 if rng.random() < 0.7 else 3
        horizontal = rng.random() < 0.45
        x = rng.randint(0, 6 - (length if horizontal else 1))
        y = rng.randint(0, 6 - (1 if horizontal else length))
        # a horizontal block on the lead's row would leave no way out
        if horizontal and y == LEAD_ROW:
            continue
        cells = [(x + i, y) if horizontal else (x, y + i) for i in range(length)]
        if any(grid[cy][cx] != "." for cx, cy in cells):
            continue
        letter = next(letters)
        for cx, cy in cells:
            grid[cy][cx] = letter
    return "".join("".join(row) for row in grid)


def scramble_tiles(rng, order, slides):
    """The solved layout after `slides` random slides of the blank, never undoing the last."""
    layout = list(range(1, order * order)) + [0]
    blank, last = order * order - 1, None
    for _ in range(slides):
        r, c = divmod(blank, order)
        options = [blank + d for d, ok in ((-order, r > 0), (order, r < order - 1),
                                           (-1, c > 0), (1, c < order - 1)) if ok and blank + d != last]
        nxt = rng.choice(options)
        layout[blank], layout[nxt] = layout[nxt], 0
        last, blank = blank, nxt
    return layout


def solve(slidekit, kind, lines):
    """One JSON result per line, in input order (exit 1 only means some had no solution)."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        path = f.name
    try:
        run = subprocess.run([slidekit, "solve", kind, "--json", "--file", path],
                             capture_output=True, text=True)
    finally:
        os.unlink(path)
    if run.returncode not in (0, 1):
        sys.exit(f"slidekit solve {kind} failed ({run.returncode}): {run.stderr.strip()}")
    results = [json.loads(line) for line in run.stdout.splitlines() if line.strip()]
    if len(results) != len(lines):
        sys.exit(f"slidekit solve {kind}: {len(results)} results for {len(lines)} boards")
    return results


def pick_spread(candidates, count):
    """`count` candidates spread evenly from the easiest to the hardest (candidates sorted)."""
    if len(candidates) < count:
        sys.exit(f"only {len(candidates)} levels drawn, {count} wanted")
    step = (len(candidates) - 1) / (count - 1)
    return [candidates[round(i * step)] for i in range(count)]


def block_levels(slidekit, rng):
    boards = list(dict.fromkeys(draw_block_board(rng) for _ in range(30000)))
    solved = {}
    for board, result in zip(boards, solve(slidekit, "blocks", boards)):
        # fewer than three moves is no puzzle; one level per move count and search size
        if result["solved"] and result["moveCount"] >= 3:
            solved.setdefault((result["moveCount"], result["states"]), board)
    # one level from each move count in turn, the hardest counts first, so the rare
    # hard boards all make it and the many easy ones do not crowd them out
    buckets = {}
    for (moves, states), board in sorted(solved.items()):
        buckets.setdefault(moves, []).append((states, board))
    picked = []
    while len(picked) < BLOCK_LEVELS and any(buckets.values()):
        for moves in sorted(buckets, reverse=True):
            if buckets[moves] and len(picked) < BLOCK_LEVELS:
                states, board = buckets[moves].pop()
                picked.append((moves, states, board))
    if len(picked) < BLOCK_LEVELS:
        sys.exit(f"only {len(picked)} sliding-block levels drawn, {BLOCK_LEVELS} wanted")
    return [(board, moves) for moves, _, board in sorted(picked)]


def tile_levels(slidekit, rng):
    levels = []
    for order, count in TILE_LEVELS.items():
        layouts = [scramble_tiles(rng, order, rng.randint(6, 20 if order == 3 else 36)) for _ in range(400)]
        texts = list(dict.fromkeys(" ".join(map(str, l)) for l in layouts))
        found = {}
        for text, result in zip(texts, solve(slidekit, "tiles", texts)):
            if result["solved"] and result["minMoves"] >= 4:
                found.setdefault(result["minMoves"], text)
        levels += [(order, text, moves) for moves, text in pick_spread(sorted(found.items()), count)]
    return levels


def write_sql(path, blocks, tiles):
    # blocks and tiles interleave, two block levels then one tile level, each kind easiest first
    rows, b, t = [], iter(blocks), iter(tiles)
    while len(rows) < len(blocks) + len(tiles):
        for _ in range(2):
            board = next(b, None)
            if board:
                rows.append(("blocks", 6, board[0], board[1]))
        tile = next(t, None)
        if tile:
            rows.append(("tiles", tile[0], tile[1], tile[2]))
    with open(path, "w") as out:
        out.write("-- The demo's levels in play order, easiest first within each kind. Written by\n"
                  "-- scripts/make-demo-levels.py; `slidekit pack` builds StreamingAssets/levelsData.db.\n"
                  "-- blocks: board is the 6x6 grid row by row from the top, '.' empty, 'A' the lead\n"
                  "--         block leaving to the right, other capitals blocks; size 6.\n"
                  "-- tiles:  board is the layout row by row from the top, 0 the blank; size its order.\n"
                  "-- minMoves is the solver's fewest moves.\n"
                  "CREATE TABLE levels (\n"
                  "    id INTEGER PRIMARY KEY,\n"
                  "    kind TEXT NOT NULL CHECK (kind IN ('blocks', 'tiles')),\n"
                  "    size INTEGER NOT NULL,\n"
                  "    board TEXT NOT NULL,\n"
                  "    minMoves INTEGER NOT NULL\n"
                  ");\n"
                  "INSERT INTO levels VALUES\n")
        out.write(",\n".join(f"    ({i}, '{kind}', {size}, '{board}', {moves})"
                             for i, (kind, size, board, moves) in enumerate(rows, 1)))
        out.write(";\n")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--slidekit", default=os.path.join(root, "build/default/app/slidekit"))
    parser.add_argument("--out", default=os.path.join(root, "examples/demo/databases/levelsData.sql"))
    args = parser.parse_args()
    rng = random.Random(SEED)
    blocks = block_levels(args.slidekit, rng)
    tiles = tile_levels(args.slidekit, rng)
    write_sql(args.out, blocks, tiles)
    print(f"{args.out}: {len(blocks)} sliding-block and {len(tiles)} number-tile levels")


if __name__ == "__main__":
    main()
