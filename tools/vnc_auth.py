#!/usr/bin/python3
"""VNC password authentication (security type 2) for the run command's view
of its display, and for the tests that knock on it.

    vnc_auth.py new FILE    makes a random password for this run, writes it
                            to FILE (which must not exist yet, mode 600) in
                            the form x11vnc's -rfbauth reads, and prints it

The password never travels on a command line: it is made here and handed
back on standard output.

VNC keys DES with the bits of each byte in the reverse order, and a
password file holds the password enciphered with a fixed key.
"""
import os
import secrets
import string
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

# The key every VNC password file is enciphered with.
PASSWORD_FILE_KEY = bytes([23, 82, 107, 6, 35, 78, 88, 7])
PASSWORD_LENGTH = 8  # VNC reads no more
PASSWORD_ALPHABET = string.ascii_letters + string.digits


def _reversed_bits(byte):
    return int(f"{byte:08b}"[::-1], 2)


def _vnc_key(password):
    padded = password.encode("latin-1")[:PASSWORD_LENGTH].ljust(PASSWORD_LENGTH, b"\0")
    return bytes(_reversed_bits(byte) for byte in padded)


def _des(key, data):
    # Triple DES with one 8-byte key is single DES.
    encryptor = Cipher(algorithms.TripleDES(key), modes.ECB()).encryptor()
    return encryptor.update(data) + encryptor.finalize()


def challenge_response(password, challenge):
    """The answer to a server's 16-byte challenge."""
    return _des(_vnc_key(password), challenge)


def password_file_bytes(password):
    padded = password.encode("latin-1")[:PASSWORD_LENGTH].ljust(PASSWORD_LENGTH, b"\0")
    return _des(bytes(_reversed_bits(byte) for byte in PASSWORD_FILE_KEY), padded)


def new_password_file(path):
    password = "".join(secrets.choice(PASSWORD_ALPHABET) for _ in range(PASSWORD_LENGTH))
    descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(descriptor, "wb") as file:
        file.write(password_file_bytes(password))
    return password


def main(arguments):
    if len(arguments) != 2 or arguments[0] != "new":
        print("usage: vnc_auth.py new FILE", file=sys.stderr)
        return 2
    try:
        print(new_password_file(arguments[1]))
    except OSError as error:
        print(f"vnc_auth.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
