#!/usr/bin/env python3
"""Draws frames of a `slidekit run --trace` file as a timeline, the way a trace
viewer lays it out: one band per thread, nested slices stacked below their
parent, counters as graphs under the threads. It writes ImageMagick's vector
format, which ImageMagick turns into a PNG:

    python3 scripts/trace-picture.py trace.json FIRST LAST > trace.mvg
    convert mvg:trace.mvg trace.png
"""
import json
import sys


def escape(text):
    return text.replace("\\", "\\\\").replace("'", "\\'")

WIDTH, ROW, LABEL = 1400, 18, 110
COLOURS = {"frame": "#6c8ebf", "phase": "#82b366", "handler": "#d6b656", "module": "#d79b00",
           "behaviours": "#b85450", "lua": "#9673a6", "worker": "#4d9fa6"}


def main():
    path, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    events = json.load(open(path))["traceEvents"]
    frames = [e for e in events if e["ph"] == "X" and e["name"] == "Frame" and first <= e["args"]["frame"] <= last]
    if not frames:
        sys.exit(f"no frames {first} to {last} in {path}")
    begin = min(f["ts"] for f in frames)
    end = max(f["ts"] + f["dur"] for f in frames)
    scale = (WIDTH - LABEL - 10) / (end - begin)
    names = {e["tid"]: e["args"]["name"] for e in events if e["ph"] == "M"}
    slices = [e for e in events if e["ph"] == "X" and e["ts"] < end and e["ts"] + e["dur"] > begin]
    out, y = [], 30
    for tid in sorted({e["tid"] for e in slices}):
        rows = []  # end time of the open slice at each depth
        drawn = []
        for e in sorted((e for e in slices if e["tid"] == tid), key=lambda e: (e["ts"], -e["dur"])):
            depth = 0
            while depth < len(rows) and rows[depth] > e["ts"]:
                depth += 1
            del rows[depth:]
            rows.append(e["ts"] + e["dur"])
            drawn.append((e, depth))
        depth_count = 1 + max(d for _, d in drawn)
        out.append(f"fill black text 4,{y + 13} '{escape(names.get(tid, str(tid)))}'")
        for e, depth in drawn:
            x = LABEL + (max(e["ts"], begin) - begin) * scale
            w = max(0.5, (min(e["ts"] + e["dur"], end) - max(e["ts"], begin)) * scale)
            top = y + depth * ROW
            colour = COLOURS.get(e.get("cat", ""), "#999999")
            label = e["name"] + (f' {e["args"]["frame"]}' if e["name"] == "Frame" else "")
            out.append(f"fill '{colour}' rectangle {x:.1f},{top} {x + w:.1f},{top + ROW - 2}")
            if w > 7 * len(label):
                out.append(f"fill white text {x + 3:.1f},{top + 13} '{escape(label)}'")
        y += depth_count * ROW + 12
    for name in sorted({e["name"] for e in events if e["ph"] == "C"}):
        points = [(e["ts"], e["args"]["value"]) for e in events if e["ph"] == "C" and e["name"] == name]
        inside = [p for p in points if begin <= p[0] <= end] or points[-1:]
        high = max(v for _, v in inside) or 1
        out.append(f"fill black text 4,{y + 24} '{escape(name[:18])}'")
        low = min(v for _, v in inside)
        span = (high - low) or 1
        path_points = " ".join(f"{LABEL + (t - begin) * scale:.1f},{y + 34 - 26 * (v - low) / span:.1f}" for t, v in inside)
        if len(inside) > 1:
            out.append(f"push graphic-context fill none stroke '#555555' stroke-width 1.5 polyline {path_points} "
                       "pop graphic-context")
        out.append(f"fill black text {WIDTH - 160},{y + 12} '{low:g} to {high:g}'")
        y += 44
    print(f"viewbox 0 0 {WIDTH} {y + 10}")
    print(f"fill white rectangle 0,0 {WIDTH},{y + 10}")
    print("font '/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf' font-size 11")
    print(f"fill black text 4,18 'frames {first} to {last} of {escape(path)}: {(end - begin) / 1000:.2f} ms'")
    print("\n".join(out))


main()
