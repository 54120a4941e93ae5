#!/usr/bin/env python3
"""Looks for private keys in every file of a folder, text and binary alike.

    find-private-keys.py FOLDER

Prints one line for each key found, "RELATIVE/PATH: what, at byte N", and
ends with 0 when there is none, 3 when there are some, and any other status
when the folder could not be scanned whole (a file that cannot be read,
something in it that is not a plain file or a folder, openssl failing or not
recognising keys it is shown); a caller takes only 0 as clean.

What counts as a key, wherever in a file it lies:
  - PEM and the other armoured forms: "-----BEGIN ... PRIVATE KEY" (PKCS#8,
    encrypted PKCS#8, RSA, EC, DSA, OpenSSH, PGP, with or without
    Proc-Type encryption), also written in UTF-16, OpenSSH's binary
    "openssh-key-v1" and PuTTY's key files;
  - DER: a SEQUENCE that begins as a private key does (PKCS#8, encrypted
    PKCS#8, PKCS#1 RSA, DSA, SEC1 EC, PKCS#12), confirmed by openssl: one
    `openssl pkey -inform DER` reads as a key, or one `openssl asn1parse`
    reads whole and in a key's shape (encrypted keys and PKCS#12 stores,
    whose password is not known).
"""
import os
import re
import stat
import subprocess
import sys

FOUND = 3

# Armoured and other marked forms, found by their markers alone.
MARKERS = [
    (re.compile(rb'-----BEGIN [A-Z0-9 ]*PRIVATE KEY'), 'PEM private key'),
    (re.compile(re.escape('PRIVATE KEY-----'.encode('utf-16-le'))), 'PEM private key in UTF-16'),
    (re.compile(rb'openssh-key-v1\x00'), 'OpenSSH private key'),
    (re.compile(rb'PuTTY-User-Key-File-'), 'PuTTY private key'),
]

# Where a DER private key may begin: a SEQUENCE (any length form) whose
# content opens with a version INTEGER of 0, 1 or 3 followed by a SEQUENCE,
# an INTEGER or an OCTET STRING (PKCS#8, PKCS#1, DSA, SEC1, PKCS#12), or with
# an AlgorithmIdentifier of a password-based scheme (encrypted PKCS#8:
# PBES1/PBES2 of PKCS#5, or a PKCS#12 PBE).
CANDIDATE = re.compile(
    rb'(?=\x30(?:[\x00-\x7f]|\x81[\x80-\xff]|\x82[\x01-\xff][\x00-\xff]|\x83[\x01-\xff][\x00-\xff]{2})'
    rb'(?:\x02\x01[\x00\x01\x03][\x30\x02\x04]'
    rb'|\x30(?:[\x00-\x7f]|\x81[\x80-\xff])\x06(?:\x09\x2a\x86\x48\x86\xf7\x0d\x01\x05|\x0a\x2a\x86\x48\x86\xf7\x0d\x01\x0c\x01)))',
    re.DOTALL)
SMALLEST_KEY = 32  # bytes; an Ed25519 key in PKCS#8 takes 48

ASN1_LINE = re.compile(r'^\s*\d+:d=(\d+)\s+hl=\s*\d+\s+l=\s*\d+\s+(?:prim|cons):\s*(.*)$')


class ScanError(Exception):
    pass


def openssl(args, data, binary=False):
    """openssl's answer for the bytes: (True, its output) when it took them,
    (False, '') when it refused them; any other end is a failure of the tool."""
    try:
        done = subprocess.run(['openssl'] + args, input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    except OSError as e:
        raise ScanError('openssl cannot be run: %s' % e)
    if done.returncode == 0:
        return True, done.stdout if binary else done.stdout.decode('latin-1')
    if done.returncode == 1:
        return False, b'' if binary else ''
    raise ScanError('openssl %s ended with status %d' % (args[0], done.returncode))


def der_length(data, at):
    """The whole length of the DER element at `at` (header included), or 0."""
    first = data[at + 1]
    if first < 0x80:
        return 2 + first
    count = first - 0x80
    if count < 1 or count > 3 or at + 2 + count > len(data):
        return 0
    return 2 + count + int.from_bytes(data[at + 2:at + 2 + count], 'big')


def children(parsed):
    """The top SEQUENCE's elements as (type, value, first child's type), from asn1parse's lines."""
    items = []
    for line in parsed.splitlines():
        m = ASN1_LINE.match(line)
        if not m:
            continue
        depth = int(m.group(1))
        kind, _, value = m.group(2).partition(':')
        kind = re.sub(r'\s*\[HEX DUMP\]$', '', kind.strip())
        if depth == 1:
            items.append([kind, value.strip(), None])
        elif depth == 2 and items and items[-1][2] is None:
            items[-1][2] = (kind, value.strip())
    return items


def key_shape(items):
    """What kind of key the top SEQUENCE's elements are shaped as, or None."""
    kinds = [i[0] for i in items]
    values = [i[1] for i in items]
    if len(items) >= 3 and kinds[0] == 'INTEGER' and values[0] in ('00', '01') and kinds[1] == 'SEQUENCE' \
            and items[1][2] and items[1][2][0] == 'OBJECT' and kinds[2] == 'OCTET STRING':
        return 'PKCS#8 private key'
    if len(items) == 2 and kinds == ['SEQUENCE', 'OCTET STRING'] and items[0][2] and items[0][2][0] == 'OBJECT' \
            and re.match(r'(PBES2|pbeWith|PBE-)', items[0][2][1]):
        return 'encrypted PKCS#8 private key'
    if len(items) >= 2 and kinds[0] == 'INTEGER' and values[0] == '03' and kinds[1] == 'SEQUENCE' \
            and items[1][2] and items[1][2] in (('OBJECT', 'pkcs7-data'), ('OBJECT', 'pkcs7-signedData')):
        return 'PKCS#12 key store'
    if len(items) >= 9 and values[0] == '00' and all(k == 'INTEGER' for k in kinds[:9]):
        return 'RSA private key'
    if len(items) == 6 and values[0] == '00' and all(k == 'INTEGER' for k in kinds):
        return 'DSA private key'
    if 2 <= len(items) <= 4 and kinds[0] == 'INTEGER' and values[0] == '01' and kinds[1] == 'OCTET STRING' \
            and all(k.startswith('cont [') for k in kinds[2:]):
        return 'EC private key'
    return None


def der_key(element):
    """What private key the DER element is, or None."""
    taken, _ = openssl(['pkey', '-inform', 'DER', '-noout', '-passin', 'pass:'], element)
    if taken:
        return 'DER private key'
    parsed, out = openssl(['asn1parse', '-inform', 'DER'], element)
    if not parsed:
        return None
    shape = key_shape(children(out))
    return shape and 'DER ' + shape


def keys_in(data):
    """(what, byte) for each key in the bytes."""
    found = []
    for pattern, what in MARKERS:
        m = pattern.search(data)
        if m:
            found.append((what, m.start()))
    covered = 0  # the end of the last key found: what lies inside it is part of it
    for m in CANDIDATE.finditer(data):
        at = m.start()
        if at < covered:
            continue
        length = der_length(data, at)
        if length < SMALLEST_KEY or at + length > len(data):
            continue
        what = der_key(data[at:at + length])
        if what:
            found.append((what, at))
            covered = at + length
    return found


def check_tool():
    """openssl must know a key when it sees one, plain and encrypted, or a
    scan would pass every file without a word."""
    made, plain = openssl(['genpkey', '-algorithm', 'ED25519', '-outform', 'DER'], b'', binary=True)
    if not made or not plain:
        raise ScanError('openssl cannot make a key to check itself with')
    made, encrypted = openssl(['pkcs8', '-topk8', '-inform', 'DER', '-outform', 'DER', '-v2', 'aes-128-cbc',
                               '-passout', 'pass:check'], plain, binary=True)
    if not made or not encrypted:
        raise ScanError('openssl cannot make an encrypted key to check itself with')
    for sample in (plain, b'\x00' * 7 + encrypted + b'\x00' * 5):
        if not keys_in(sample):
            raise ScanError('openssl does not recognise the keys it made; nothing can be told of the folder')


def scan(folder):
    keys_found = []

    def fail(error):
        raise ScanError('%s: %s' % (error.filename, error.strerror))

    for top, dirs, files in os.walk(folder, onerror=fail):
        dirs.sort()
        for name in sorted(dirs) + sorted(files):
            path = os.path.join(top, name)
            mode = os.lstat(path).st_mode
            if stat.S_ISDIR(mode):
                continue
            relative = os.path.relpath(path, folder)
            if not stat.S_ISREG(mode):
                raise ScanError('%s is not a plain file' % relative)
            with open(path, 'rb') as f:
                data = f.read()
            for what, at in keys_in(data):
                keys_found.append('%s: %s, at byte %d' % (relative, what, at))
    return keys_found


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        print('usage: find-private-keys.py FOLDER', file=sys.stderr)
        return 2
    try:
        check_tool()
        keys_found = scan(sys.argv[1])
    except (ScanError, OSError) as e:
        print('find-private-keys: the folder could not be scanned: %s' % e, file=sys.stderr)
        return 2
    for line in keys_found:
        print(line)
    return FOUND if keys_found else 0


if __name__ == '__main__':
    sys.exit(main())
