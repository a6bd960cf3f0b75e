# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Song files with tags made, and tags read back, by mutagen: an independent reader.

  peer_tags.py make PATH SPEC_JSON   writes PATH: audio bytes, then the tags SPEC names
  peer_tags.py read PATH             prints what mutagen finds in PATH: one "key<TAB>value"
                                     line each (UTF-8; "v2.title", "v1.genreNumber", ...;
                                     a missing value is "-")

SPEC: {"v2": 3 or 4 or null, "padding": bytes or null, "v1": true/false,
       "title", "artist", "year", "comment", "genre", "album", "track"}
"""
import hashlib
import json
import sys

from mutagen.id3 import (APIC, COMM, ID3, TALB, TCON, TDRC, TIT2, TPE1, TRCK, TXXX,
                         ParseID3v1)

PICTURE = bytes(range(256)) * 40  # 10 KiB that no text encoding leaves alone
AUDIO = (b"\xff\xfb\x90\x64" + bytes(range(7, 251))) * 64  # stands in for MP3 frames


def make(path, spec):
    with open(path, "wb") as f:
        f.write(AUDIO)
    tag = ID3()
    tag.add(TIT2(encoding=3, text=spec["title"]))
    tag.add(TPE1(encoding=3, text=spec["artist"]))
    tag.add(TDRC(encoding=3, text=spec["year"]))
    tag.add(TALB(encoding=3, text=spec["album"]))
    tag.add(TCON(encoding=3, text=spec["genre"]))
    tag.add(TRCK(encoding=3, text=str(spec["track"])))
    tag.add(COMM(encoding=3, lang="eng", desc="", text=spec["comment"]))
    tag.add(COMM(encoding=3, lang="eng", desc="iTunNORM", text="000001 0002"))
    tag.add(TXXX(encoding=3, desc="Mood", text="calm"))
    tag.add(APIC(encoding=0, mime="image/png", type=3, desc="front", data=PICTURE))
    v1 = 2 if spec["v1"] else 0
    if spec["v2"] is None:
        tag.save(path, v1=2)  # writes both, then the ID3v2 tag is cut away again
        with open(path, "rb") as f:
            data = f.read()
        size = 10 + sum((b & 0x7F) << (7 * (3 - i)) for i, b in enumerate(data[6:10]))
        with open(path, "wb") as f:
            f.write(data[size:])
        return
    padding = spec.get("padding")
    tag.save(path, v1=v1, v2_version=spec["v2"],
             padding=(lambda info: padding) if padding is not None else None)


def text(frame):
    return None if frame is None else str(frame.text[0])


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    out = {"size": len(data)}
    start = 0
    try:
        tag = ID3(path, load_v1=False)
        start = tag.size
        out["v2"] = {
            "version": tag.version[1],
            "title": text(tag.get("TIT2")),
            "artist": text(tag.get("TPE1")),
            "year": None if tag.get("TDRC") is None else str(tag.get("TDRC").text[0]),
            "comment": text(tag.get("COMM::eng")),
            "comments": sorted(f.desc for f in tag.getall("COMM")),
            "album": text(tag.get("TALB")),
            "genre": text(tag.get("TCON")),
            "track": text(tag.get("TRCK")),
            "mood": text(tag.get("TXXX:Mood")),
            "picture": hashlib.sha1(tag.getall("APIC")[0].data).hexdigest() if tag.getall("APIC") else None,
        }
    except Exception as error:  # no ID3v2 tag
        out["v2"] = None
        out["v2error"] = type(error).__name__
    end = len(data)
    if data[-128:-125] == b"TAG":
        end -= 128
        frames = ParseID3v1(data[-128:])
        out["v1"] = {
            "title": text(frames.get("TIT2")),
            "artist": text(frames.get("TPE1")),
            "year": None if frames.get("TDRC") is None else str(frames["TDRC"].text[0]),
            "comment": text(frames.get("COMM")),
            "genre": text(frames.get("TCON")),
            "track": text(frames.get("TRCK")),
            "genreNumber": data[-1],
        }
    else:
        out["v1"] = None
    out["audio"] = hashlib.sha1(data[start:end]).hexdigest()
    out["audioExpected"] = hashlib.sha1(AUDIO).hexdigest()
    out["pictureExpected"] = hashlib.sha1(PICTURE).hexdigest()
    return out


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], json.loads(sys.argv[3]))
    else:
        def lines(prefix, value):
            if isinstance(value, dict):
                for key in sorted(value):
                    yield from lines(prefix + key + ".", value[key])
            else:
                shown = "-" if value is None else ",".join(value) if isinstance(value, list) else str(value)
                yield prefix[:-1] + "\t" + shown
        sys.stdout.buffer.write("".join(line + "\n" for line in lines("", read(sys.argv[2]))).encode())
