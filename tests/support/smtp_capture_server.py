"""A real SMTP server on 127.0.0.1 for the tests: accepts every message and stores each one in
the folder given as first argument, as NNNNN.eml (the data as received, dots undoubled) beside
NNNNN.env (the MAIL FROM address, then one RCPT TO address a line). An optional second argument
is a pause in seconds before each message is accepted, for tests that act while a message is being
delivered. After it, "--refuse ADDRESS" (any number of times) refuses that recipient with
"550 5.1.1 <ADDRESS>: Recipient address rejected", as a real server does for an unknown mailbox.
Prints the port it listens on, then serves until it is killed or its standard input closes."""
import asyncio
import os
import sys

from aiosmtpd.smtp import SMTP


class Capture:
    def __init__(self, folder, delay, refused):
        self.folder = folder
        self.delay = delay
        self.refused = refused
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.delay > 0:
            await asyncio.sleep(self.delay)
        self.count += 1
        base = os.path.join(self.folder, "%05d" % self.count)
        with open(base + ".env", "w") as f:
            f.write("\n".join([envelope.mail_from] + list(envelope.rcpt_tos)) + "\n")
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".tmp", base + ".eml")
        return "250 Message accepted for delivery"


async def main():
    refused = set()
    args = sys.argv[3:]
    while args:
        option = args.pop(0)
        if option == "--refuse":
            refused.add(args.pop(0))
        else:
            sys.exit("unknown option " + option)
    handler = Capture(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 0.0, refused)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(handler, hostname="capture.test"), host="127.0.0.1", port=0)
    port = server.sockets[0].getsockname()[1]
    print(port, flush=True)
#Ends when the test closes our standard input(or dies).
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


asyncio.run(main())
