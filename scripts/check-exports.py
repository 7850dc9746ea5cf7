#!/usr/bin/env python3
"""The stand-in libraries build with hidden visibility: what their public and testing headers
declare is exported by a `#pragma GCC visibility push(default)` ... `pop` pair in each header.
Names every header without the pair (its functions would not link from outside the library)."""
import pathlib
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
folders = ["platform/host/include", "platform/host/testing", "platform/core/include", "platform/core/testing"]
missing = []
for folder in folders:
    for header in sorted((root / folder).rglob("*.h")):
        text = header.read_text(encoding="utf-8", errors="replace")
        if "#pragma GCC visibility push(default)" not in text or "#pragma GCC visibility pop" not in text:
            missing.append(header.relative_to(root))
for header in missing:
    print(f"check-exports: {header}: no '#pragma GCC visibility push(default)' ... 'pop' around its declarations")
if missing:
    sys.exit(1)
print("check-exports: every public and testing header exports its declarations")
