#!/usr/bin/env python3
"""Writes charset_tables.inc: the tables of the encodings Korrin reads text
files in that Windows has no code page for, taken from the host's iconv
(glibc), which the tests compare Korrin's reading with:

- GB18030: its four-byte codes of the Basic Multilingual Plane as runs
  (linear index of the first code, its code point), and the two-byte codes
  it reads otherwise than code page 936 (kGb18030TwoByte);
- CNS 11643 planes 1 to 3 (EUC-TW, ISO-2022-CN), 94 x 94 each, the
  characters of plane 3 beyond U+FFFF apart (kCnsPlane3Beyond);
- ISO-8859-10, ISO-8859-16, VISCII and Apple's Mac Cyrillic (whose euro and
  Ukrainian letters Windows' code page 10007 has not), one byte a
  character.

Run: python3 core/make_charset_tables.py > core/charset_tables.inc
"""
import subprocess


def iconv_table(encoding, codes):
    """The character each code reads as in iconv, None where it is none."""
    data = b"".join(c + b"\n" for c in codes)
    out = subprocess.run(["iconv", "-c", "-f", encoding, "-t", "UTF-32LE"], input=data,
                         capture_output=True, check=False).stdout.decode("utf-32-le").split("\n")
    assert len(out) == len(codes) + 1, encoding
    return [ord(line) if len(line) == 1 else None for line in out[:-1]]


def four_byte(index):
    return bytes([0x81 + index // 12600, 0x30 + index // 1260 % 10, 0x81 + index // 10 % 126, 0x30 + index % 10])


def rows(values, per_line, width):
    cells = [("0x%0*X" % (width, v)) for v in values]
    return "\n".join("    " + ", ".join(cells[i:i + per_line]) + "," for i in range(0, len(cells), per_line))


def main():
    print("// Made by core/make_charset_tables.py from the host's iconv; do not edit.")
    print()

    # GB18030, four bytes: runs of consecutive code points.
    indices = list(range(39420))
    read = iconv_table("GB18030", [four_byte(i) for i in indices])
    runs, previous = [], None
    for i, code in zip(indices, read):
        if code is None:
            if previous is not None:
                runs.append((i, 0))  # a gap ends the run before it
            previous = None
            continue
        if previous is None or code != previous + 1:
            runs.append((i, code))
        previous = code
    runs.append((39420, 0))
    print("// GB18030's four-byte codes below U+10000: from each linear index (code")
    print("// 81 30 81 30 is 0) the code points run on until the next entry's index;")
    print("// a run of code point 0 is no characters.")
    print("const Gb18030Run kGb18030Runs[] = {")
    print("\n".join("    {%d, 0x%04X}," % r for r in runs))
    print("};")
    print()

    trails = list(range(0x40, 0x7F)) + list(range(0x80, 0xFF))
    pairs = [bytes([lead, trail]) for lead in range(0x81, 0xFF) for trail in trails]
    gb18030 = iconv_table("GB18030", pairs)
    cp936 = iconv_table("CP936", pairs)
    print("// GB18030's two-byte codes that read otherwise than in code page 936")
    print("// (where 936 has none, or a character of the Private Use Area).")
    print("const Gb18030Pair kGb18030TwoByte[] = {")
    for code, a, b in zip(pairs, gb18030, cp936):
        if a is not None and a != b and not 0xE000 <= a <= 0xF8FF:
            print("    {0x%02X%02X, 0x%04X}," % (code[0], code[1], a))
    print("};")
    print()

    grid = [(row, cell) for row in range(0xA1, 0xFF) for cell in range(0xA1, 0xFF)]
    for plane, prefix in ((1, b""), (2, b"\x8e\xa2"), (3, b"\x8e\xa3")):
        read = iconv_table("EUC-TW", [prefix + bytes(c) for c in grid])
        beyond = [(i, code) for i, code in enumerate(read) if code is not None and code >= 0x10000]
        assert plane == 3 or not beyond
        print("// CNS 11643 plane %d: row and cell 0x21 to 0x7E, 94 x 94; 0 is none." % plane)
        print("const uint16_t kCnsPlane%d[94 * 94] = {" % plane)
        print(rows([code if code and code < 0x10000 else 0 for code in read], 12, 4))
        print("};")
        print()
        if beyond:
            print("// CNS 11643 plane %d's characters beyond U+FFFF: index (row x 94 + cell), code point." % plane)
            print("const CnsBeyond kCnsPlane%dBeyond[] = {" % plane)
            print("\n".join("    {%d, 0x%05X}," % b for b in beyond))
            print("};")
            print()

    for name, encoding in (("kIso8859_10", "ISO-8859-10"), ("kIso8859_16", "ISO-8859-16"), ("kViscii", "VISCII"),
                           ("kMacCyrillic", "MAC-CYRILLIC")):
        out = subprocess.run(["iconv", "-f", encoding, "-t", "UTF-32LE"], input=bytes(range(256)),
                             capture_output=True, check=True).stdout.decode("utf-32-le")
        assert len(out) == 256, encoding
        read = [ord(c) for c in out]
        print("// %s: the character of every byte." % encoding)
        print("const uint16_t %s[256] = {" % name)
        print(rows([code or 0 for code in read], 12, 4))
        print("};")
        print()


main()
