#!/usr/bin/env python3
"""Writes chinese_frequency.inc: how often each character occurs in Chinese
text, which the mojibake repair ranks its readings by. Two kinds of text,
each counted alone and a character taking the larger of its frequencies:

- everyday Chinese: the counts of the Xiandai Hanyu Pinlu Cidian that
  Unihan carries (kHanyuPinlu), given to the traditional forms of each
  character too (kTraditionalVariant);
- programmers' Chinese: the Simplified (zh_CN) and Traditional (zh_TW)
  translations of the Debian 12 tools named in DOMAINS, every character
  other than ASCII seen three times or more, punctuation included.

A weight is 10 x ln(occurrences in 100 million characters), 1 to 255;
characters below one in 100 million are left out.

Beside it, kKanaPairs: the pairs of kana that Japanese text is made of (the
Japanese translations of the same tools, pairs seen ten times or more),
which tell Japanese from Chinese read wrongly, where kana stand alone among
Chinese characters.

Run: python3 tools/make_chinese_frequency.py > tools/chinese_frequency.inc
(the packages unicode-data and those of DOMAINS installed).
"""
import bz2
import collections
import math
import os
import re
import struct
import unicodedata

UNIHAN = "/usr/share/unicode"
LOCALE = "/usr/share/locale"
DOMAINS = [
    "git", "coreutils", "bash", "dpkg", "apt", "libapt-pkg6.0", "glib20", "gtk20", "gtk20-properties", "libc",
    "gnupg2", "gettext-tools", "gettext-runtime", "binutils", "bfd", "gas", "ld", "gold", "tar", "wget",
    "findutils", "grep", "diffutils", "make", "sed", "shadow", "util-linux", "psql-15", "postgres-15", "gnutls30",
    "man-db", "adduser", "debconf", "e2fsprogs", "gsettings-desktop-schemas", "gdk-pixbuf", "PackageKit",
    "appstream", "Linux-PAM", "xkeyboard-config",
]


def unihan(name, field):
    with bz2.open(os.path.join(UNIHAN, name), "rt", encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 3 and parts[1] == field:
                yield chr(int(parts[0][2:], 16)), parts[2]


def mo_strings(path):
    data = open(path, "rb").read()
    order = "<" if struct.unpack("<I", data[:4])[0] == 0x950412DE else ">"
    count, _, translations = struct.unpack(order + "III", data[8:20])
    for i in range(count):
        length, offset = struct.unpack(order + "II", data[translations + 8 * i:translations + 8 * i + 8])
        yield data[offset:offset + length].decode("utf-8", "replace")


def per_hundred_million(counts):
    total = sum(counts.values())
    return {ch: n * 1e8 / total for ch, n in counts.items()}


def wanted(ch):
    code = ord(ch)
    return code >= 0x80 and code < 0x10000 and not unicodedata.category(ch).startswith("C") and ch != "\ufffd"


def main():
    frequency = collections.defaultdict(float)

    def take(counts, least=1):
        for ch, f in per_hundred_million(counts).items():
            if wanted(ch) and counts[ch] >= least:
                frequency[ch] = max(frequency[ch], f)

    pinlu = collections.Counter()
    for ch, value in unihan("Unihan_Readings.txt.bz2", "kHanyuPinlu"):
        pinlu[ch] += sum(int(n) for n in re.findall(r"\((\d+)\)", value))
    traditional = collections.Counter()
    for ch, value in unihan("Unihan_Variants.txt.bz2", "kTraditionalVariant"):
        for variant in value.split():
            form = chr(int(variant[2:].split("<")[0], 16))
            if form != ch:
                traditional[form] = max(traditional[form], pinlu[ch])
    pinlu_total = sum(pinlu.values())
    take(pinlu)
    for ch, n in traditional.items():
        if wanted(ch):
            frequency[ch] = max(frequency[ch], n * 1e8 / pinlu_total)

    for language in ("zh_CN", "zh_TW"):
        counts = collections.Counter()
        for domain in DOMAINS:
            path = os.path.join(LOCALE, language, "LC_MESSAGES", domain + ".mo")
            if os.path.exists(path):
                for text in mo_strings(path):
                    counts.update(ch for ch in text if ord(ch) >= 0x80)
        take(counts, least=3)

    rows = []
    for ch in sorted(frequency):
        if frequency[ch] >= 1:
            rows.append((ord(ch), max(1, min(255, round(10 * math.log(frequency[ch]))))))
    print("// Made by tools/make_chinese_frequency.py; do not edit. A character and")
    print("// 10 x ln(its occurrences in 100 million characters of Chinese text).")
    print("const CharacterWeight kChineseFrequency[] = {")
    line = "   "
    for code, weight in rows:
        cell = " {0x%04X, %d}," % (code, weight)
        if len(line) + len(cell) > 118:
            print(line)
            line = "   "
        line += cell
    print(line)
    print("};")

    kana = lambda ch: 0x3041 <= ord(ch) <= 0x30FF
    pairs = collections.Counter()
    for domain in DOMAINS:
        path = os.path.join(LOCALE, "ja", "LC_MESSAGES", domain + ".mo")
        if os.path.exists(path):
            for text in mo_strings(path):
                pairs.update((a, b) for a, b in zip(text, text[1:]) if kana(a) and kana(b))
    kept = sorted((ord(a) << 16 | ord(b)) for (a, b), n in pairs.items() if n >= 10)
    print()
    print("// Pairs of kana of Japanese text: the first one's code above the second's.")
    print("const uint32_t kKanaPairs[] = {")
    for i in range(0, len(kept), 8):
        print("    " + ", ".join("0x%08X" % k for k in kept[i:i + 8]) + ",")
    print("};")


main()
