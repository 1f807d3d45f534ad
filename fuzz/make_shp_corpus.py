#!/usr/bin/env python3
# Writes seeds for fuzz_shp_fileset into a folder: every shapefile set of a
# corpus folder (default ../shared/testdata/shp) up to a size limit, each as
# the target's chunk format (kind byte, 32-bit little-endian length, bytes).
#   fuzz/make_shp_corpus.py <out-folder> [corpus-folder] [max-bytes]
import os
import struct
import sys

EXTENSIONS = ['.shp', '.shx', '.dbf', '.prj', '.cpg']


def side_file(stem, ext):
    for candidate in (stem + ext, stem + ext.upper()):
        if os.path.exists(candidate):
            return candidate
    return None


def main():
    out = sys.argv[1]
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', '..', 'shared', 'testdata', 'shp')
    limit = int(sys.argv[3]) if len(sys.argv) > 3 else 65536
    os.makedirs(out, exist_ok=True)
    count = 0
    for folder, _, names in sorted(os.walk(root)):
        for name in sorted(names):
            stem, ext = os.path.splitext(name)
            if ext.lower() not in ('.shp', '.dbf'):
                continue
            full = os.path.join(folder, stem)
            if ext.lower() == '.dbf' and side_file(full, '.shp'):
                continue  # the set is seeded through its .shp
            seed = b''
            for kind, e in enumerate(EXTENSIONS):
                path = side_file(full, e)
                if path:
                    data = open(path, 'rb').read()
                    seed += struct.pack('<BI', kind, len(data)) + data
            if len(seed) > limit:
                continue
            rel = os.path.relpath(full, root).replace(os.sep, '_')
            with open(os.path.join(out, rel), 'wb') as f:
                f.write(seed)
            count += 1
    print(f'{count} seeds written to {out}')


if __name__ == '__main__':
    main()
