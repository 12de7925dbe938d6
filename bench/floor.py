#!/usr/bin/env python3
"""The floor of a check: the same job as a first check, the uid, size and
From / Subject / Date fields of every message, with the fewest round trips a
server allows. POP3: UIDL, LIST and every TOP n 0 pipelined in one stream;
IMAP: one UID FETCH of every message's UID, FLAGS, size and the three fields.
Reads every reply to its end and prints the round trips it waited for.

  floor.py pop3|imap PORT USER PASSWORD
"""

import socket
import sys
import threading


class Lines:
    def __init__(self, connection):
        self.file = connection.makefile("rb", buffering=65536)

    def line(self):
        text = self.file.readline()
        if not text:
            sys.exit("floor.py: the server closed the connection")
        return text

    def until_dot(self):
        count = 0
        while self.line() != b".\r\n":
            count += 1
        return count

    def status(self, ok=b"+OK"):
        text = self.line()
        if not text.startswith(ok):
            sys.exit(f"floor.py: {text!r}")
        return text


def pop3(connection, user, password):
    lines = Lines(connection)
    lines.status()
    connection.sendall(f"USER {user}\r\nPASS {password}\r\nUIDL\r\nLIST\r\n".encode())
    lines.status()
    lines.status()
    lines.status()
    lines.until_dot()
    lines.status()
    count = lines.until_dot()
    commands = "".join(f"TOP {number} 0\r\n" for number in range(1, count + 1)) + "QUIT\r\n"
    # The commands go out while the replies come in, so that neither side
    # waits for the other's buffer.
    sender = threading.Thread(target=connection.sendall, args=(commands.encode(),))
    sender.start()
    for _ in range(count):
        lines.status()
        lines.until_dot()
    lines.status()
    sender.join()
    return 3


def imap(connection, user, password):
    lines = Lines(connection)
    lines.status(b"* OK")
    connection.sendall(
        f'a1 LOGIN "{user}" "{password}"\r\na2 SELECT INBOX\r\n'
        "a3 UID FETCH 1:* (UID FLAGS RFC822.SIZE BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])\r\n"
        "a4 LOGOUT\r\n".encode()
    )
    for tag in (b"a1", b"a2", b"a3", b"a4"):
        while True:
            text = lines.line()
            if text.startswith(tag + b" "):
                if not text.startswith(tag + b" OK"):
                    sys.exit(f"floor.py: {text!r}")
                break
            # A literal: its octets follow the line that announces it.
            if text.endswith(b"}\r\n") and b"{" in text:
                lines.file.read(int(text[text.rindex(b"{") + 1 : -3]))
    return 2


def main(protocol, port, user, password):
    with socket.create_connection(("127.0.0.1", int(port))) as connection:
        round_trips = {"pop3": pop3, "imap": imap}[protocol](connection, user, password)
    print(f"round_trips={round_trips}")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
