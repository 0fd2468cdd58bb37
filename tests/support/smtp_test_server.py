#!/usr/bin/python3
"""Quillfin's SMTP test server: Debian's aiosmtpd on 127.0.0.1 for the tests.

Usage: smtp_test_server.py --spool FOLDER [--exit-on-stdin-eof]
                           [--auth USER:PASSWORD] [--exclude-auth MECHANISM]...
                           [--tls-dir FOLDER]

It listens on 127.0.0.1 on a port the system chooses and prints that port,
alone, on its first line of standard output. With --exit-on-stdin-eof it ends
as soon as its standard input closes.

--auth offers AUTH (PLAIN and LOGIN, less each --exclude-auth) and takes only
that login; AUTH is allowed without TLS, since the tests talk over loopback.
--tls-dir makes a certificate for 127.0.0.1 and localhost in that folder with
the openssl tool (cert.pem, key.pem; the certificate is its own authority, so a
client trusts it by taking cert.pem as its CA file) and offers STARTTLS.

Each message received N (from 1) is written into the spool folder: N.eml, its
bytes as received (after the dot-unstuffing of DATA); N.part-K.bin, the decoded
payload of its K-th leaf part (from 1); and last, N.txt, a summary of the
message parsed with Python's email package (written under another name and
renamed, so that a test that sees N.txt sees it whole), one item a line:

  mail_from ADDRESS
  rcpt_to ADDRESS                 one line per recipient
  greeting EHLO|HELO NAME         the last greeting, with the name it gave
  tls yes|no                      the message came over STARTTLS
  auth LOGIN-NAME|none            the login that was accepted
  header NAME: VALUE              each top-level header in order, RFC 2047 decoded
  part PATH TYPE FILENAME BYTES   each leaf part: its path ("1", "2.1"), content
                                  type, filename ("-" for none) and decoded size
  defects N                       defects the parser found in all parts
"""

import argparse
import asyncio
import email
import email.policy
import os
import subprocess
import ssl
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def make_certificate(folder):
    os.makedirs(folder, exist_ok=True)
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "2",
         "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1",
         "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
         "-addext", "basicConstraints=critical,CA:TRUE"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


class Handler:
    def __init__(self, spool):
        self.spool = spool
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        number = self.count
        content = envelope.original_content or envelope.content
        base = os.path.join(self.spool, str(number))
        with open(base + ".eml", "wb") as f:
            f.write(content)

        lines = ["mail_from " + str(envelope.mail_from)]
        lines += ["rcpt_to " + r for r in envelope.rcpt_tos]
        lines.append("greeting %s %s" % ("EHLO" if session.extended_smtp else "HELO", session.host_name))
        lines.append("tls " + ("yes" if session.ssl else "no"))
        login = session.auth_data.login.decode("utf-8", "replace") \
            if isinstance(session.auth_data, LoginPassword) else "none"
        lines.append("auth " + (login if session.authenticated else "none"))

        message = email.message_from_bytes(content, policy=email.policy.default)
        for name, value in message.items():
            lines.append("header %s: %s" % (name, value))
        defects = 0
        leaf = 0

        def walk(part, path):
            nonlocal defects, leaf
            defects += len(part.defects)
            if part.is_multipart():
                for index, sub in enumerate(part.iter_parts(), 1):
                    walk(sub, path + "." + str(index) if path else str(index))
                return
            leaf += 1
            payload = part.get_payload(decode=True) or b""
            with open("%s.part-%d.bin" % (base, leaf), "wb") as f:
                f.write(payload)
            lines.append("part %s %s %s %d" % (path or "0", part.get_content_type(),
                                               part.get_filename() or "-", len(payload)))

        walk(message, "")
        lines.append("defects %d" % defects)
        with open(base + ".tmp", "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        os.rename(base + ".tmp", base + ".txt")
        return "250 Message accepted"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--spool", required=True)
    parser.add_argument("--exit-on-stdin-eof", action="store_true")
    parser.add_argument("--auth")
    parser.add_argument("--exclude-auth", action="append", default=[])
    parser.add_argument("--tls-dir")
    args = parser.parse_args()

    tls_context = None
    if args.tls_dir:
        cert, key = make_certificate(args.tls_dir)
        tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls_context.load_cert_chain(cert, key)

    options = {}
    if args.auth:
        user, _, password = args.auth.partition(":")

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = (isinstance(auth_data, LoginPassword)
                  and auth_data.login == user.encode() and auth_data.password == password.encode())
            return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

        options.update(authenticator=authenticator, auth_require_tls=False,
                       auth_exclude_mechanism=args.exclude_auth)

    handler = Handler(args.spool)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(handler, hostname="quillfin.test", tls_context=tls_context, loop=loop, **options),
        host="127.0.0.1", port=0))
    print(server.sockets[0].getsockname()[1], flush=True)

    if args.exit_on_stdin_eof:
        def watch_stdin():
            while sys.stdin.buffer.read(4096):
                pass
            loop.call_soon_threadsafe(loop.stop)
        threading.Thread(target=watch_stdin, daemon=True).start()
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
