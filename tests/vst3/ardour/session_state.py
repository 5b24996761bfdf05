#!/usr/bin/env python3
"""session_state.py SESSION_FILE show|learn PROGRAM PARAM CONTROLLER

Reads the effect's state from an Ardour session file (the <chunk> of its <vst3> node, which
carries the component state), or writes a learned controller into it: what a user's learning
leaves in the state, done here because learning needs the editor's gesture.
show prints "program P" and "controller PROGRAM PARAM C" for every learned controller."""
import base64
import re
import sys

RECORD_BYTES, CONTROLLERS_OFFSET, BANK_OFFSET = 56, 48, 12

path, action = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8").read()
found = re.search(r"(<vst3 [^>]*>.*?<chunk>)([^<]*)(</chunk>)", text, re.S)
if not found:
    sys.exit("no effect state in the session")
chunk = bytearray(base64.b64decode(found.group(2)))
at = chunk.find(b"CWrv")
if at < 0:
    sys.exit("the state holds no blob of the effect")
blob = at

if action == "show":
    print("program", int.from_bytes(chunk[blob + 8:blob + 12], "little", signed=True))
    for p in range(5):
        for i in range(6):
            c = chunk[blob + BANK_OFFSET + p * RECORD_BYTES + CONTROLLERS_OFFSET + i]
            if c != 0xFF:
                print("controller", p, i, c)
elif action == "learn":
    program, param, controller = (int(v) for v in sys.argv[3:6])
    chunk[blob + BANK_OFFSET + program * RECORD_BYTES + CONTROLLERS_OFFSET + param] = controller
    encoded = base64.b64encode(bytes(chunk)).decode("ascii")
    text = text[:found.start(2)] + encoded + text[found.end(2):]
    open(path, "w", encoding="utf-8").write(text)
else:
    sys.exit("show or learn")
