"""A real SMTP server on 127.0.0.1 for the tests: accepts every message and stores each one in
the folder given as first argument, as NNNNN.eml (the data as received, dots undoubled) beside
NNNNN.env (the MAIL FROM address, then one RCPT TO address a line) and NNNNN.json (the message as
Python's email parser reads it, and how the session went). Prints the port it listens on, then
serves until it is killed or its standard input closes.

Options after the folder:
  --starttls CERT KEY   offer STARTTLS with this certificate chain and key
  --tls CERT KEY        speak TLS from the first byte
  --auth USER:PASSWORD  offer AUTH (over TLS only, as real submission servers do) and accept this
                        login alone; every attempt is appended to auth.log as "MECHANISM USER ok"
                        or "MECHANISM USER refused"
  --auth-over-plain     offer AUTH on a plain connection too
  --login-only          offer AUTH LOGIN but not PLAIN
  --no-ehlo             refuse EHLO with 502, as a server that speaks only HELO does
  --hold                hold the reply to each DATA until the test releases it: the server
                        prints "held N" when it holds the Nth message and lets one reply go
                        for each "release" line on its standard input, for tests that act
                        while a message is being delivered
  --refuse ADDRESS      refuse this recipient with "550 5.1.1 <ADDRESS>: Recipient address
                        rejected", as a real server does for an unknown mailbox (repeatable)
  --defer-once ADDRESS  refuse this recipient for now ("450 4.2.0 ...") the first time it is
                        named, and take it from then on (repeatable)
  --refuse-sender CODE  refuse every MAIL FROM with this code (501, 553, ...)
  --auth-for-now-only   refuse every login for now, with "454 4.7.0 Temporary authentication
                        failure"
  --smtputf8            offer SMTPUTF8 (addresses in UTF-8)
  --limit N             refuse the first N MAIL FROM commands for a limit of the server's, with
                        "450 4.7.1 Error: too much mail from 127.0.0.1", as Postfix does when a
                        client sends faster than its message rate allows

Each stored message's json names, as "connection", which connection that said MAIL FROM it came
over ("1" for the first, counting the refused ones).
"""
import asyncio
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Capture:
    def __init__(self, folder, refused, deferred, sender_code, hold, limit):
        self.folder = folder
        self.limit = limit
        # The sessions in the order of their first MAIL FROM; kept, so that none is mistaken
        # for a later one.
        self.sessions = []
        self.refused = refused
        self.deferred = deferred
        self.sender_code = sender_code
        self.count = 0
        self.hold = hold
        self.held = 0
        self.releases = asyncio.Semaphore(0)

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if not any(s is session for s in self.sessions):
            self.sessions.append(session)
        if self.limit > 0:
            self.limit -= 1
            return "450 4.7.1 Error: too much mail from 127.0.0.1"
        if self.sender_code:
            return "%s 5.1.7 <%s>: Sender address rejected" % (self.sender_code, address)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        if address in self.deferred:
            self.deferred.discard(address)
            return "450 4.2.0 <%s>: Recipient address temporarily rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.hold:
            self.held += 1
            print("held %d" % self.held, flush=True)
            await self.releases.acquire()
        self.count += 1
        base = os.path.join(self.folder, "%05d" % self.count)
        with open(base + ".env", "w") as f:
            f.write("\n".join([envelope.mail_from] + list(envelope.rcpt_tos)) + "\n")
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = message.get_body(("plain",))
        parsed = {
            "subject": str(message.get("Subject", "")),
            "body": body.get_content() if body is not None else "",
            "message_id": str(message.get("Message-ID", "")),
            "transfer_encoding": str(message.get("Content-Transfer-Encoding", "")),
            "mail_options": " ".join(envelope.mail_options),
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "extended": bool(session.extended_smtp),
            "login": getattr(session, "accepted_login", ""),
            "greeting_name": session.host_name or "",
            "connection": str(1 + next(i for i, s in enumerate(self.sessions) if s is session)),
        }
        with open(base + ".json", "w", encoding="utf-8") as f:
            json.dump(parsed, f, ensure_ascii=False)
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".tmp", base + ".eml")
        return "250 Message accepted for delivery"


class HeloOnly(SMTP):
    async def smtp_EHLO(self, hostname):
        await self.push("502 5.5.1 EHLO not implemented")


def make_authenticator(folder, login, for_now_only):
    user, _, password = login.partition(":")

    def authenticate(server, session, envelope, mechanism, data):
        if for_now_only:
            return AuthResult(success=False, handled=False,
                              message="454 4.7.0 Temporary authentication failure")
        ok = data.login.decode() == user and data.password.decode() == password
        if ok:
            session.accepted_login = user
        with open(os.path.join(folder, "auth.log"), "a") as f:
            f.write("%s %s %s\n" % (mechanism, data.login.decode(), "ok" if ok else "refused"))
        return AuthResult(success=ok, handled=False, auth_data=data if ok else None)

    return authenticate


def tls_context(cert, key):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


async def main():
    folder = sys.argv[1]
    args = sys.argv[2:]
    options = {}
    implicit = None
    kind = SMTP
    hold = False
    refused = set()
    deferred = set()
    sender_code = None
    login = None
    for_now_only = False
    limit = 0
    while args:
        a = args.pop(0)
        if a == "--starttls":
            options["tls_context"] = tls_context(args.pop(0), args.pop(0))
        elif a == "--tls":
            implicit = tls_context(args.pop(0), args.pop(0))
        elif a == "--auth":
            login = args.pop(0)
        elif a == "--auth-for-now-only":
            for_now_only = True
        elif a == "--auth-over-plain":
            options["auth_require_tls"] = False
        elif a == "--login-only":
            options["auth_exclude_mechanism"] = ["PLAIN"]
        elif a == "--no-ehlo":
            kind = HeloOnly
        elif a == "--hold":
            hold = True
        elif a == "--refuse":
            refused.add(args.pop(0))
        elif a == "--defer-once":
            deferred.add(args.pop(0))
        elif a == "--refuse-sender":
            sender_code = args.pop(0)
        elif a == "--limit":
            limit = int(args.pop(0))
        elif a == "--smtputf8":
            options["enable_SMTPUTF8"] = True
        else:
            sys.exit("unknown option " + a)
    if implicit is not None:
        # The server cannot tell that the connection is secure: it may offer AUTH all the same.
        options["auth_require_tls"] = False
    if login is not None:
        options["authenticator"] = make_authenticator(folder, login, for_now_only)
    handler = Capture(folder, refused, deferred, sender_code, hold, limit)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: kind(handler, hostname="capture.test", **options),
        host="127.0.0.1", port=0, ssl=implicit)
    port = server.sockets[0].getsockname()[1]
    print(port, flush=True)
    # Ends when the test closes our standard input (or dies); a "release" line lets one held
    # reply go.
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line:
            break
        if line.strip() == "release":
            handler.releases.release()
    server.close()


asyncio.run(main())
