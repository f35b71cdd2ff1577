"""Reads one message from standard input with Python's email parser (policy=default) and prints
what a reader's program sees of it as JSON: each leaf part's type, file name and content."""
import base64
import email
import json
import sys
from email import policy

raw = sys.stdin.buffer.read()
message = email.message_from_bytes(raw, policy=policy.default)
parts = []
for part in message.walk():
    if part.is_multipart():
        parts.append({"type": part.get_content_type()})
        continue
    entry = {"type": part.get_content_type(), "filename": part.get_filename()}
    if part.get_content_maintype() == "text" and part.get_filename() is None:
        # The parser keeps the CR LF of the wire in the payload; a reader sees lines.
        entry["text"] = part.get_content().replace("\r\n", "\n")
    else:
        entry["base64"] = base64.b64encode(part.get_payload(decode=True)).decode()
    parts.append(entry)
lines = raw.split(b"\r\n")
print(json.dumps({
    "parts": parts,
    "defects": [str(d) for p in message.walk() for d in p.defects],
    "longest_line": max(len(line) for line in lines),
    "bare_lf": raw.replace(b"\r\n", b"").count(b"\n"),
    "bare_cr": raw.replace(b"\r\n", b"").count(b"\r"),
}))
