#!/usr/bin/env python3
"""An independent reader and writer of the chunk container, for interchange tests.

  chunk_walker.py write FILE   writes the chunks of SAMPLE (stored and zlib)
  chunk_walker.py check FILE   reads FILE and checks it holds exactly SAMPLE
"""
import struct
import sys
import zlib

HEADER = struct.Struct("<4sIIII48s64s")  # 132 bytes
SAMPLE = [
    ("thumb", 0, bytes(range(10))),
    ("layer0", 1, bytes([7, 7, 7, 1]) * 5000),
    ("empty", 1, b""),
    ("x" * 63, 0, b"longest name"),
]


def write(path):
    with open(path, "wb") as f:
        for name, method, data in SAMPLE:
            payload = zlib.compress(data) if method == 1 else data
            f.write(HEADER.pack(b"PAC ", len(payload) + HEADER.size, method, len(payload),
                                len(data), bytes(48), name.encode().ljust(64, b"\0")))
            f.write(payload)


def walk(path):
    with open(path, "rb") as f:
        image = f.read()
    chunks, offset = [], 0
    while offset < len(image):
        magic, total, method, stored, size, reserved, name = HEADER.unpack_from(image, offset)
        assert magic == b"PAC ", "bad magic at %d" % offset
        assert total == stored + HEADER.size and reserved == bytes(48)
        payload = image[offset + HEADER.size:offset + total]
        assert len(payload) == stored
        data = zlib.decompress(payload) if method == 1 else payload
        assert len(data) == size
        chunks.append((name.rstrip(b"\0").decode(), method, data))
        offset += total
    return chunks


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "write":
        write(path)
        return 0
    got = walk(path)
    want = [(n, d) for n, _, d in SAMPLE]
    if [(n, d) for n, _, d in got] != want:
        print("chunks differ:", [(n, m, len(d)) for n, m, d in got])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
