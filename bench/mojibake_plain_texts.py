#!/usr/bin/python3
"""Texts that are not garbled, for mojibake_bench: translations of Debian's
tools into Chinese, Japanese, Korean, Russian, Greek and European
languages, up to 1500 a language, as JSON pairs [language, text].

  mojibake_plain_texts.py OUT.json
"""
import json
import os
import random
import struct
import sys

LANGUAGES = ["zh_CN", "zh_TW", "ja", "ko", "ru", "uk", "el", "de", "fr", "pl", "vi"]
DOMAINS = ["git", "coreutils", "bash", "dpkg", "apt", "glib20", "gtk20", "libc", "grep", "sed", "tar", "wget"]


def mo_strings(path):
    data = open(path, "rb").read()
    order = "<" if struct.unpack("<I", data[:4])[0] == 0x950412DE else ">"
    count, _, translations = struct.unpack(order + "III", data[8:20])
    for i in range(count):
        length, offset = struct.unpack(order + "II", data[translations + 8 * i:translations + 8 * i + 8])
        yield data[offset:offset + length].decode("utf-8", "replace")


def main(target):
    random.seed(1)
    pairs = []
    for language in LANGUAGES:
        texts = []
        for domain in DOMAINS:
            path = "/usr/share/locale/%s/LC_MESSAGES/%s.mo" % (language, domain)
            if os.path.exists(path):
                texts += [t for t in mo_strings(path) if t and "\0" not in t]
        random.shuffle(texts)
        pairs += [[language, t.replace("\r\n", "\n").replace("\n", "\r\n")] for t in texts[:1500]]
    with open(target, "w", encoding="utf-8") as f:
        json.dump(pairs, f, ensure_ascii=False)


main(sys.argv[1])
