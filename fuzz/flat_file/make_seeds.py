#!/usr/bin/env python3
"""Writes the seed corpus of the flat_file fuzz target: small store files in
the store's layout (see core/flat_file_format.h), valid and slightly broken."""
import os
import struct

MARK = 0x0ABCDEF0
STAMP = 1_700_000_000


def le32(v):
    return struct.pack("<i", v)


def index_entry(offset, size, key):
    return le32(offset) + le32(size) + le32(STAMP) + key + b"\0" + le32(MARK)


def compacted(records):
    index_size = sum(12 + len(k) + 5 for k, _ in records)
    offset = 12 + index_size
    index = data = b""
    for key, value in records:
        index += index_entry(offset, len(value), key)
        data += value
        offset += len(value)
    return le32(111) + le32(len(records)) + le32(index_size) + index + data


def put(pos, key, value):
    return le32(len(value)) + value + index_entry(pos + 4, len(value), key)


def remove(key):
    return le32(-1) + le32(MARK) + key + b"\0" + le32(MARK)


def with_log(base, *records):
    out = base
    for make in records:
        out += make(len(out))
    return out


songs = [(b"Artist - Song %d.mp3" % i, b"http://example.com/%d.mp3\0" % i) for i in range(4)]
seeds = {
    "empty": compacted([]),
    "compacted": compacted(songs),
    "compacted_and_log": with_log(
        compacted(songs[:2]),
        lambda pos: put(pos, b"new.mid", b"\x01\x02\x03\x04"),
        lambda pos: remove(songs[0][0]),
        lambda pos: put(pos, songs[0][0], b"again"),
    ),
    "log_only": with_log(
        compacted([]),
        lambda pos: put(pos, b"a", b"1234"),
        lambda pos: put(pos, b"", b"empty key"),
        lambda pos: remove(b"a"),
    ),
    "torn_tail": with_log(compacted(songs[:1]), lambda pos: put(pos, b"cut", b"xyz"))[:-3],
    "unsorted_index": le32(111) + le32(2) + le32(2 * 18)
    + index_entry(48, 1, b"b") + index_entry(49, 1, b"a") + b"12",
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
