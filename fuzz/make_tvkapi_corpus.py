#!/usr/bin/env python3
"""Writes seed row streams for fuzz_tvkapi_row_stream into the given folder
(default corpus/tvkapi_row_stream beside this script). Each seed is one byte
of piece size followed by a stream."""
import json
import os
import struct
import sys


def header(columns, extra=None):
    doc = {"columns": [{"name": n, "type": t} for n, t in columns]}
    if extra:
        doc.update(extra)
    text = json.dumps(doc, separators=(",", ":")).encode()
    return b"WZRS" + bytes([1]) + struct.pack("<I", len(text)) + text


def row(nulls, *values):
    bitmap = bytearray((len(nulls) + 7) // 8)
    for i, null in enumerate(nulls):
        if null:
            bitmap[i // 8] |= 1 << (i % 8)
    return b"R" + bytes(bitmap) + b"".join(values)


def var(data):
    return struct.pack("<I", len(data)) + data


def end(count):
    return b"E" + struct.pack("<Q", count)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "corpus", "tvkapi_row_stream")
    os.makedirs(folder, exist_ok=True)
    kinds = [("ID", 9), ("V", 5), ("N", 11), ("W", 10), ("B", 12), ("G", 14), ("D", 3)]
    point = struct.pack("<IIdd", 1, 0, 1.0, 2.0)
    full = row([False] * 7,
               struct.pack("<q", -7), struct.pack("<d", 2.5), var("Straße".encode()),
               var(b"wide"), var(b"\x00\x01\xff"), var(point),
               struct.pack("<hbbbbf", 2021, 3, 4, 5, 6, 7.5))
    empty = row([True] * 7)
    table = {"name": "t", "columns": [{"name": "ID", "type": 9}], "identity": ["ID"],
             "defaultGeometry": "", "dataEpochTime": 1, "version": 2, "versionEpochTime": 3}
    seeds = {
        "all_kinds": bytes([0]) + header(kinds, {"dataEpochTime": 5}) + full + empty + end(2),
        "all_kinds_split": bytes([3]) + header(kinds) + full + full + end(2),
        "with_table": bytes([0]) + header([("ID", 9)], {"table": table}) +
        row([False], struct.pack("<q", 1)) + end(1),
        "error_frame": bytes([1]) + header([("N", 11)]) + row([False], var(b"a")) +
        b"X" + var(b"disk full"),
        "wide_bitmap": bytes([0]) + header([("C%d" % i, 9) for i in range(11)]) +
        row([i % 2 == 0 for i in range(11)], *[struct.pack("<q", i) for i in range(5)]) + end(1),
        "truncated": bytes([0]) + header(kinds) + full[:20],
        "no_rows": bytes([0]) + header([]) + end(0),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
