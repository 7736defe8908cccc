"""Reads what the Type 1 writers produce with fontTools, for the tests.

eexec FILE          FILE holds hexadecimal eexec text: prints the decrypted
                    bytes after the four starting bytes (latin-1).
charstring HEX      HEX is one encrypted charstring: prints its decompiled
                    program, one token a line.
"""
import binascii
import sys

from fontTools.misc import eexec
from fontTools.misc.psCharStrings import T1CharString


def decrypt_eexec(path):
    text = open(path, "rb").read()
    data = binascii.unhexlify(b"".join(text.split()))
    plain, _ = eexec.decrypt(data, 55665)
    sys.stdout.write(plain[4:].decode("latin-1"))


def decompile_charstring(hex_text):
    plain, _ = eexec.decrypt(binascii.unhexlify(hex_text), 4330)
    charstring = T1CharString(plain[4:])
    charstring.decompile()
    for token in charstring.program:
        print(token)


if __name__ == "__main__":
    if sys.argv[1] == "eexec":
        decrypt_eexec(sys.argv[2])
    else:
        decompile_charstring(sys.argv[2])
