#!/usr/bin/python3
"""The library-based mojibake repair that mojibake_bench compares Korrin's
with: each garbled text written back in every encoding it could have been
wrongly read in, charset-normalizer reading each of those byte strings, and
the least chaotic reading (the text itself among them) taken.

  mojibake_library_repair.py IN.json OUT.json
IN holds a list of texts, OUT gets the list of their repairs.
"""
import json
import sys

from charset_normalizer import from_bytes

READ_AS = ["gb18030", "cp1252", "latin-1", "big5", "shift_jis"]


def repair(text):
    readings = []
    as_is = from_bytes(text.encode("utf-8")).best()
    readings.append((as_is.chaos if as_is else 1.0, 0, text))
    for order, encoding in enumerate(READ_AS, 1):
        try:
            written = text.encode(encoding)
        except UnicodeEncodeError:
            continue
        best = from_bytes(written).best()
        if best is not None:
            readings.append((best.chaos, order, str(best)))
    return min(readings)[2]


def main(source, target):
    with open(source, encoding="utf-8") as f:
        texts = json.load(f)
    with open(target, "w", encoding="utf-8") as f:
        json.dump([repair(t) for t in texts], f, ensure_ascii=False)


main(sys.argv[1], sys.argv[2])
