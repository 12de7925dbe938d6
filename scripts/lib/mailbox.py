#!/usr/bin/env python3
"""Mailboxes on a private Dovecot (tests/servers/dovecot/instance), filled with
generated messages that look like real mail: a few Received lines, the usual
header fields and a short body.

  mailbox.py fill SERVER_INFO USER PASSWORD COUNT   a user whose mailbox holds
                                                    COUNT messages and nothing else
  mailbox.py deliver SERVER_INFO USER COUNT         COUNT more messages for the user

Messages arrive as a mail transfer agent delivers them: written to tmp/, then
moved to new/, under names that sort in delivery order. A user's message of
a given number always has the same sender, subject and body; filled messages
are dated over the days before, delivered ones at their delivery.
"""

import email.utils
import os
import random
import shutil
import sys
import time

PEOPLE = [
    ("Ann Lindqvist", "ann.lindqvist@example.net"),
    ("Bertrand Okafor", "b.okafor@example.com"),
    ("Chiara Moretti", "chiara@lists.example.org"),
    ("Dmitri Volkov", "dvolkov@example.net"),
    ("Eun-ji Park", "eunji.park@example.com"),
    ("Farid Haddad", "farid.haddad@example.org"),
    ("Grace O'Neill", "grace.oneill@example.net"),
    ("Hiroshi Tanaka", "h.tanaka@example.com"),
]
SUBJECTS = [
    "Minutes of Tuesday's meeting",
    "Re: Quarterly figures, second draft",
    "Your order has been dispatched",
    "Lunch on Friday?",
    "Fwd: Conference programme and travel",
    "Re: Re: The printer on the second floor",
    "Invoice 2024-0{n} attached",
    "Photos from the weekend",
    "Reminder: timesheets are due today",
    "Build {n} failed on the nightly run",
]
BODY_LINES = [
    "Hello,",
    "please find the details below.",
    "I have gone through the numbers again and they look right to me now.",
    "Could you have a look before the end of the week?",
    "The room is booked from ten to twelve.",
    "Thanks for sorting this out so quickly.",
    "Let me know if anything is missing.",
    "Best regards,",
]
RELAYS = ["mx1.example.org", "mx2.example.org", "relay.example.net", "smtp.example.com"]


def server_info(path):
    info = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            key, _, value = line.rstrip("\n").partition("=")
            info.setdefault(key, value)
    return info


def message(user, number, when):
    """The text of the user's message number, dated when (seconds since the epoch)."""
    pick = random.Random(f"{user}/{number}")
    name, address = pick.choice(PEOPLE)
    date = email.utils.formatdate(when, localtime=True)
    relay = pick.choice(RELAYS)
    host = address.split("@")[1]
    received = [
        f"Received: from {relay} ({relay} [192.0.2.{pick.randrange(1, 255)}])\n"
        f"\tby mail.example.org (Postfix) with ESMTPS id {pick.getrandbits(40):010X}\n"
        f"\tfor <{user}@example.org>; {date}",
        f"Received: from smtp.{host} (smtp.{host} [198.51.100.{pick.randrange(1, 255)}])\n"
        f"\tby {relay} with ESMTP id {pick.getrandbits(32):08x}; {date}",
        f"Received: from [203.0.113.{pick.randrange(1, 255)}] by smtp.{host}\n"
        f"\twith ESMTPSA id {pick.getrandbits(32):08x}; {date}",
    ]
    body = [pick.choice(BODY_LINES) for _ in range(pick.randrange(3, 8))]
    return "\n".join(
        [f"Return-Path: <{address}>"]
        + received
        + [
            f'From: "{name}" <{address}>',
            f"To: <{user}@example.org>",
            "Subject: " + pick.choice(SUBJECTS).format(n=number),
            f"Date: {date}",
            f"Message-ID: <{int(when)}.{number}.{pick.getrandbits(24):06x}@{host}>",
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=us-ascii",
            "Content-Transfer-Encoding: 7bit",
            "",
        ]
        + body
        + [name.split()[0], ""]
    )


def maildir(info, user):
    return os.path.join(info["MAIL_ROOT"], user)


def count_messages(folder):
    return sum(len(os.listdir(os.path.join(folder, sub))) for sub in ("new", "cur"))


def deliver(info, user, count, when_of):
    folder = maildir(info, user)
    first = count_messages(folder) + 1
    for number in range(first, first + count):
        name = f"{int(time.time()):010d}.M{number:07d}P{os.getpid()}.quorbinet"
        staged = os.path.join(folder, "tmp", name)
        with open(staged, "w", encoding="ascii", newline="\n") as out:
            out.write(message(user, number, when_of(number)))
        os.rename(staged, os.path.join(folder, "new", name))


def fill(info, user, password, count):
    if ":" in password or "\n" in password:
        sys.exit("mailbox.py: a password cannot hold ':' or a line end")
    folder = maildir(info, user)
    shutil.rmtree(folder, ignore_errors=True)
    for sub in ("tmp", "new", "cur"):
        os.makedirs(os.path.join(folder, sub))
    with open(os.path.join(info["USERS_ROOT"], user), "w", encoding="utf-8") as users:
        users.write(f"{user}:{{PLAIN}}{password}\n")
    # Sent over the days before, a few minutes apart, the last one an hour ago.
    start = time.time() - 3600
    deliver(info, user, count, lambda number: start - 300 * (count - number))


def main(arguments):
    if len(arguments) == 5 and arguments[0] == "fill":
        fill(server_info(arguments[1]), arguments[2], arguments[3], int(arguments[4]))
    elif len(arguments) == 4 and arguments[0] == "deliver":
        deliver(server_info(arguments[1]), arguments[2], int(arguments[3]), lambda number: time.time())
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
