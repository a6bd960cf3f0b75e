# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Song files with the tags real collections hold, made with mutagen, eyeD3, id3v2 and byte
edits of our own, and what independent readers (mutagen, ffprobe, mpg123) find in them.

  tag_fixtures.py make DIR            writes every fixture into DIR, prints one line each:
                                      "name<TAB>file<TAB>v2<TAB>cut (1/0)"; v2: 1 the
                                      ID3v2 tag is edited, 0 it is left (damaged), - none
  tag_fixtures.py snapshot PATH OUT   writes OUT: JSON of what the readers find in PATH
  tag_fixtures.py expect PATH         prints the record the library should read from PATH
                                      (artist, songname, genre, year as stored bytes in hex,
                                      one a line), or nothing when mutagen cannot read it
  tag_fixtures.py compare BEFORE PATH FIELD TEXT V2WRITTEN CUT
                                      prints one line per difference between the snapshot
                                      BEFORE and PATH after FIELD (TPE1, TIT2, TCON, TDRC)
                                      was set to TEXT; nothing when all is as it should be
  tag_fixtures.py huge PATH           writes a song whose compressed frame inflates to 2 GB
"""
import hashlib
import json
import os
import struct
import subprocess
import sys
import zlib

from mutagen._constants import GENRES
from mutagen.id3 import (APIC, COMM, ID3, POPM, PRIV, TALB, TCON, TDRC, TENC, TIT2, TPE1, TRCK,
                         TXXX, ParseID3v1)

SECONDS = 2


# --- the audio -----------------------------------------------------------------------------

def make_audio(folder):
    """A short MP3 (CBR, with lame's Info frame) made once per folder."""
    wav = os.path.join(folder, "tone.wav")
    mp3 = os.path.join(folder, "tone.mp3")
    if not os.path.exists(mp3):
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", wav, "synth", str(SECONDS), "sine", "440"],
                       check=True)
        subprocess.run(["lame", "--quiet", "-b", "128", wav, mp3], check=True)
        os.remove(wav)
    with open(mp3, "rb") as f:
        return f.read()


BITRATES = {  # (version bits, layer bits) -> kbit/s by index
    (3, 1): [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0],
    (2, 1): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0],
    (0, 1): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0],
}
RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}


def frame_size(data, at):
    """Size of the Layer III frame whose header is at data[at], or 0."""
    if at + 4 > len(data) or data[at] != 0xFF or data[at + 1] & 0xE0 != 0xE0:
        return 0
    version, layer = (data[at + 1] >> 3) & 3, (data[at + 1] >> 1) & 3
    index, rate_index = data[at + 2] >> 4, (data[at + 2] >> 2) & 3
    if (version, layer) not in BITRATES or index in (0, 15) or rate_index == 3:
        return 0
    rate = RATES[version][rate_index]
    factor = 144 if version == 3 else 72
    return factor * BITRATES[(version, layer)][index] * 1000 // rate + ((data[at + 2] >> 1) & 1)


def audio_span(data):
    """(start, end) of the audio: the first run of 4 chained frames, up to the end of the
    last frame that chains (a cut last frame counts up to the file's data before trailing tags)."""
    for start in range(len(data)):
        at, n = start, 0
        while n < 4 and frame_size(data, at):
            at += frame_size(data, at)
            n += 1
        if n == 4:
            at = start
            while frame_size(data, at) and at + frame_size(data, at) <= len(data):
                at += frame_size(data, at)
            return start, at
    return 0, 0


# --- tags made by bytes --------------------------------------------------------------------

def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame23(fid, data, flags=0):
    return fid.encode() + struct.pack(">I", len(data)) + struct.pack(">H", flags) + data


def frame24(fid, data, flags=0):
    return fid.encode() + syncsafe(len(data)) + struct.pack(">H", flags) + data


def frame22(fid, data):
    return fid.encode() + struct.pack(">I", len(data))[1:] + data


def text(value, encoding=0):
    return bytes([encoding]) + (value.encode("latin-1") if encoding == 0 else value.encode("utf-8"))


def tag(major, body, flags=0, size=None, padding=0):
    body = body + b"\0" * padding
    return b"ID3" + bytes([major, 0, flags]) + syncsafe(len(body) if size is None else size) + body


def unsynchronised(data):
    out = bytearray()
    for i, b in enumerate(data):
        out.append(b)
        if b == 0xFF and (i + 1 == len(data) or data[i + 1] == 0 or data[i + 1] >= 0xE0):
            out.append(0)
    return bytes(out)


def v1(title, artist, album, year, comment, genre, track=None):
    def field(value, width):
        raw = value.encode("latin-1")[:width]
        return raw + b"\0" * (width - len(raw))
    if track is None:
        tail = field(comment, 30)
    else:
        tail = field(comment, 28) + b"\0" + bytes([track])
    return b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + tail + bytes([genre])


def ape_tag():
    items = b""
    for key, value in ((b"Title", b"APE title"), (b"Artist", b"APE artist")):
        items += struct.pack("<II", len(value), 0) + key + b"\0" + value
    footer_size = len(items) + 32
    header = b"APETAGEX" + struct.pack("<IIII", 2000, footer_size, 2, 0xA0000000) + b"\0" * 8
    footer = b"APETAGEX" + struct.pack("<IIII", 2000, footer_size, 2, 0x80000000) + b"\0" * 8
    return header + items + footer


def lyrics3():
    body = b"IND0000210" + b"LYR00011la la la la"
    return b"LYRICSBEGIN" + body + b"%06d" % (len(body) + 11) + b"LYRICS200"


def common_frames23(between=b""):
    """Six frames; `between` goes after the first three."""
    return (frame23("TIT2", text("Mutagen Title")) + frame23("TPE1", text("Byte Artist")) +
            frame23("TALB", text("Byte Album")) + between + frame23("TCON", text("(17)")) +
            frame23("TYER", text("1999")) + frame23("TRCK", text("3")))


# --- the fixtures --------------------------------------------------------------------------

LONG_TITLE = "A Title Of Sixty-One Characters That The Record Cannot Hold!!"
LONG_COMMENT = "A long comment that runs on and on, " * 6


def mutagen_tags(version, title=LONG_TITLE, genre="Electronic"):
    t = ID3()
    t.add(TIT2(encoding=3, text=title))
    t.add(TPE1(encoding=3, text="Mutagen Artist"))
    t.add(TALB(encoding=3, text="Mutagen Album"))
    t.add(TCON(encoding=3, text=genre))
    t.add(TDRC(encoding=3, text="2004-05-01"))
    t.add(TRCK(encoding=3, text="7/12"))
    t.add(COMM(encoding=3, lang="eng", desc="", text=LONG_COMMENT))
    t.add(TXXX(encoding=3, desc="Mood", text="calm"))
    t.add(PRIV(owner="mixtrel.test", data=b"\x00\x01\x02private"))
    t.add(POPM(email="dj@example.org", rating=196, count=12))
    t.add(APIC(encoding=0, mime="image/png", type=3, desc="front", data=bytes(range(256)) * 20))
    return t


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def make_all(folder):
    audio = make_audio(folder)
    rows = []

    def add(name, data=None, v2=True, cut=False):
        path = os.path.join(folder, name + ".mp3")
        if data is not None:
            write(path, data)
        rows.append((name, path, v2, cut))
        return path

    # Taggers as they are.
    for version in (3, 4):
        path = add("mutagen_v2%d" % version, audio)
        mutagen_tags(version).save(path, v1=2, v2_version=version)
    path = add("mutagen_unicode", audio)
    mutagen_tags(4, title="C\u0153ur de pirate \u2013 \u00c9t\u00e9").save(path, v1=2, v2_version=4)
    path = add("eyed3", audio)
    subprocess.run(["eyeD3", "--quiet", "--to-v2.4", "-a", "eyeD3 Artist", "-t", "eyeD3 Title", "-A", "eyeD3 Album",
                    "-G", "Jazz", "-Y", "2011", "-n", "4", "-c", "an eyeD3 comment", path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    path = add("id3v2_tool", audio)
    subprocess.run(["id3v2", "-a", "id3v2 Artist", "-t", "id3v2 Title", "-A", "id3v2 Album", "-g", "17", "-y", "1987",
                    "-c", "an id3v2 comment", "-T", "2", path], check=True, stdout=subprocess.DEVNULL)
    add("v22_bytes", tag(2, frame22("TT2", text("Old Title")) + frame22("TP1", text("Old Artist")) +
                         frame22("TAL", text("Old Album")) + frame22("TCO", text("(13)")) +
                         frame22("TYE", text("1971")) + frame22("COM", b"\0eng\0an old comment"), padding=64) + audio)
    # Damage and odd layouts.
    frames = common_frames23()
    add("size_beyond_file", b"ID3\x04\x00\x00\x7f\x7f\x7f\x7f" +
        frame24("TIT2", text("Beyond")) + frame24("TPE1", text("Beyond Artist")) + b"\0" * 3000 + audio, v2=False)
    body24 = frame24("TIT2", text("Footer Title")) + frame24("TPE1", text("Footer Artist"))
    add("footer_flag_no_footer", tag(4, body24, flags=0x10) + audio, v2=False)
    add("tag_claims_audio", tag(3, frames, size=len(frames) + 2) + audio, v2=False)
    bad_popm = frame23("POPM", b"no-terminator-here")  # an e-mail that never ends: no rating, no count
    bad_tenc = frame23("TENC", b"\x09garbage encoding")
    add("malformed_frames", tag(3, common_frames23(bad_popm + bad_tenc), padding=200) + audio + v1("V1 Title", "V1 Artist", "V1 Album", "1999", "", 17))
    second = frame23("TALB", text("Second Album")) + frame23("TRCK", text("9")) + frame23(
        "APIC", b"\0image/png\0\x03cover\0" + bytes(range(256)) * 8)
    add("two_tags", tag(3, frame23("TIT2", text("First Title")) + frame23("TPE1", text("First Artist")), padding=20) +
        tag(3, second) + audio)
    add("ape_lyrics_v1", tag(3, frames, padding=100) + audio + ape_tag() + lyrics3() +
        v1("V1 Title", "V1 Artist", "V1 Album", "1999", "v1 comment", 17, track=3))
    trailing = tag(4, frame24("TIT2", text("Trailing Title")) + frame24("TCOM", text("Trailing Composer")), flags=0x10)
    trailing += b"3DI" + trailing[3:10]
    add("trailing_v2", tag(3, frames, padding=50) + audio + trailing + v1("V1 Title", "V1 Artist", "", "", "", 255))
    unsync_body = frame23("TIT2", text("Unsync \xff\xe0 Title")) + frame23("TPE1", text("Unsync Artist")) + frame23(
        "APIC", b"\0image/png\0\x03\0" + b"\xff\xe1\xff\x00" * 300) + frame23("TCON", text("Rock"))
    add("unsynchronised", tag(3, unsynchronised(unsync_body) + b"\0" * 40, flags=0x80) + audio)
    title = text("Compressed Title")
    compressed = struct.pack(">I", len(title)) + zlib.compress(title)
    add("compressed_frame", tag(3, frame23("TIT2", compressed, flags=0x0080) + frame23("TPE1", text("Plain Artist")) +
                                frame23("TXXX", struct.pack(">I", 5000) + zlib.compress(b"\0big\0" + b"x" * 4995),
                                        flags=0x0080), padding=30) + audio)
    big = b"\0" + b"x" * 300000
    add("huge_frame", tag(3, frames + frame23("TXXX", big), padding=10) + audio)
    control = ID3()
    control.add(TIT2(encoding=3, text="Line one\nline two\tand\x1b[31m red"))
    control.add(TPE1(encoding=3, text='A "quoted"\r\nartist'))
    path = add("control_characters", audio)
    control.save(path, v1=0, v2_version=3)
    add("v1_genre_number", audio + v1("Only V1", "V1 Band", "V1 Album", "1980", "", 13), v2=None)
    add("v1_only_long_v2_genre", tag(3, frame23("TCON", text("(13)Britpop")) + frame23("TPE1", text("Genre Band")),
                                     padding=10) + audio + v1("V1 Title", "V1 Artist", "", "1990", "v1 genre", 20))
    footer_body = frame24("TIT2", text("Footer Title")) + frame24("TPE1", text("Footer Artist")) + frame24(
        "TALB", text("Footer Album"))
    footed = tag(4, footer_body, flags=0x10)
    add("v24_footer", footed + b"3DI" + footed[3:10] + audio)
    unsync_frames = b"".join(frame24(fid, unsynchronised(data), flags=0x0002) for fid, data in (
        ("TIT2", text("Unsync \xff Title")), ("TPE1", text("Unsync Artist")),
        ("APIC", b"\0image/png\0\x03\0" + b"\xff\xe2\xff\x00" * 100)))
    add("v24_unsynchronised", tag(4, unsync_frames, flags=0x80, padding=20) + audio)
    extended = struct.pack(">I", 6) + b"\0\0" + struct.pack(">I", 100)
    add("extended_header", tag(3, extended + frames, flags=0x40, padding=100) + audio, v2=False)
    comment = b"\0eng\0" + b"an iTunes comment with a size written as a plain number " * 5
    plain_size = b"COMM" + struct.pack(">I", len(comment)) + b"\0\0" + comment
    add("itunes_sizes", tag(4, frame24("TIT2", text("iTunes Title")) + plain_size + frame24("TPE1", text("iTunes Artist")),
                            padding=40) + audio)
    add("cut_last_frame", tag(3, frames, padding=10) + audio[:-200], cut=True)
    for name, path, v2, cut in rows:
        print("%s\t%s\t%s\t%d" % (name, path, "-" if v2 is None else "1" if v2 else "0", 1 if cut else 0))


def make_huge(path, folder):
    audio = make_audio(folder)
    total = 2 * 1024 * 1024 * 1024 - 16
    packer = zlib.compressobj(9)
    chunk = b"\0" * (16 * 1024 * 1024)
    pieces = [b"\0"]  # the text frame's encoding byte comes first in the inflated data
    pieces = [packer.compress(b"\x00")]
    left = total - 1
    while left > 0:
        n = min(left, len(chunk))
        pieces.append(packer.compress(chunk[:n]))
        left -= n
    pieces.append(packer.flush())
    data = struct.pack(">I", total) + b"".join(pieces)
    body = frame23("TIT2", data, flags=0x0080) + frame23("TPE1", text("Huge Artist"))
    write(path, tag(3, body, padding=10) + audio)


# --- what the readers find -----------------------------------------------------------------

def read_v2(path):
    try:
        return ID3(path, load_v1=False)
    except Exception:
        return None


def frame_values(tags):
    """Every frame as mutagen reads it: key -> repr of its value."""
    if tags is None:
        return {}
    out = {}
    for key, frame in tags.items():
        out[key] = repr(frame._pprint()) + ("|" + hashlib.sha1(frame.data).hexdigest() if hasattr(frame, "data") else "")
    return out


def decoded_bytes(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return len(result.stdout)


def snapshot(path):
    with open(path, "rb") as f:
        data = f.read()
    start, end = audio_span(data)
    tags = read_v2(path)
    return {
        "size": len(data),
        "audio": hashlib.sha1(data[start:end]).hexdigest(),
        "audioStart": start,
        "audioEnd": end,
        "frames": frame_values(tags),
        "v2size": tags.size if tags is not None else 0,
        "v1": data[-128:].hex() if data[-128:-125] == b"TAG" else None,
        "hex": data.hex() if len(data) < 4 * 1024 * 1024 else None,
        "ffmpeg": decoded_bytes(["ffmpeg", "-v", "quiet", "-i", path, "-f", "s16le", "-"]),
        "mpg123": decoded_bytes(["mpg123", "-q", "-s", path]),
    }


def stored(text, capacity):
    """The bytes the library stores for typed text (TextCodec.h), control characters blank."""
    spaced = "".join(" " if ord(c) < 0x20 or ord(c) == 0x7F else c for c in text)
    text = spaced.rstrip(" ") if spaced != text else text
    try:
        raw = text.encode("cp1252")
        if raw.decode("cp1252") != text:
            raise UnicodeError
        raw = raw[:capacity]
    except UnicodeError:
        raw = text.encode("utf-8")
        cut = capacity
        while cut < len(raw) and cut > 0 and raw[cut] & 0xC0 == 0x80:
            cut -= 1
        raw = raw[:cut]
    return raw


def v1_field(tag, offset, width):
    raw = tag[offset:offset + width].rstrip(b" ")
    raw = raw.split(b"\0")[0]
    spaced = bytes(b if b >= 0x20 and b != 0x7F else 0x20 for b in raw)
    return spaced.rstrip(b" ") if spaced != raw else raw


def expect(path):
    with open(path, "rb") as f:
        data = f.read()
    v2 = read_v2(path)
    v1tag = data[-128:] if len(data) >= 128 and data[-128:-125] == b"TAG" else None

    def v2text(key):
        if v2 is None or key not in v2 or not v2[key].text:
            return ""
        return str(v2[key].text[0])

    title, artist = v2text("TIT2"), v2text("TPE1")
    if v1tag is None and not title and not artist:
        return None
    record = {}
    record["artist"] = stored(artist, 30) if artist else (v1_field(v1tag, 33, 30) if v1tag else b"")
    record["songname"] = stored(title, 30) if title else (v1_field(v1tag, 3, 30) if v1tag else b"")
    year = "".join(c for c in v2text("TDRC")[:4] if c.isdigit())
    record["year"] = year.encode() if year else (v1_field(v1tag, 93, 4) if v1tag else b"")
    genres = v2["TCON"].genres if v2 is not None and "TCON" in v2 else []
    if genres and genres[0]:
        genre = stored(genres[0], 10)
    elif v1tag is not None:
        genre = v1_field(v1tag, 97, 30)[:10]
        if not genre and v1tag[127] < len(GENRES):
            genre = GENRES[v1tag[127]].encode()[:10]
    else:
        comments = [f for f in v2.getall("COMM") if f.desc == ""] if v2 is not None else []
        genre = stored(str(comments[0].text[0]), 10) if comments and comments[0].text else b""
    record["genre"] = genre
    return record


def tag_end(data):
    """Where the ID3v2 tag at the start of data ends (its footer counted)."""
    footer = 10 if data[3] == 4 and data[5] & 0x10 else 0
    return 10 + sum((b & 0x7F) << (7 * (3 - i)) for i, b in enumerate(data[6:10])) + footer


def compare(before, path, field, value, v2_written, cut):
    after = snapshot(path)
    problems = []
    if after["audio"] != before["audio"]:
        problems.append("the audio bytes changed")
    if not cut:
        for reader in ("ffmpeg", "mpg123"):
            if after[reader] != before[reader]:
                problems.append("%s decodes %d bytes, before %d" % (reader, after[reader], before[reader]))
    old, new = before["frames"], after["frames"]
    for key in sorted(set(old) | set(new)):
        if key == field and v2_written:
            continue
        if old.get(key) != new.get(key):
            problems.append("frame %s: %s became %s" % (key, old.get(key), new.get(key)))
    if v2_written:
        tags = read_v2(path)
        got = str(tags[field].text[0]) if tags is not None and field in tags else None
        if got != value:
            problems.append("%s reads %r, not %r" % (field, got, value))
    tail = bytes.fromhex(after["v1"]) if after["v1"] else None
    if tail is None:
        problems.append("no ID3v1 tag")
    else:
        parsed = ParseID3v1(tail)
        if str(parsed[field].text[0]) != value.encode("cp1252", "replace").decode("latin-1")[:30]:
            problems.append("ID3v1 %s reads %r" % (field, str(parsed[field].text[0])))
        if before["v1"]:
            old_tail = bytes.fromhex(before["v1"])
            offsets = {"TIT2": (3, 33), "TPE1": (33, 63), "TDRC": (93, 97), "TCON": (97, 128)}[field]
            keep = old_tail[:offsets[0]] + old_tail[offsets[1]:]
            if tail[:offsets[0]] + tail[offsets[1]:] != keep and field != "TCON":
                problems.append("other ID3v1 fields changed")
    if before["hex"] is not None and after["hex"] is not None:
        old_bytes, new_bytes = bytes.fromhex(before["hex"]), bytes.fromhex(after["hex"])
        old_end = len(old_bytes) - (128 if before["v1"] else 0)
        new_end = len(new_bytes) - 128
        if not v2_written:
            if new_bytes[:new_end] != old_bytes[:old_end]:
                problems.append("bytes before the ID3v1 tag changed")
        else:
            old_start, new_start = tag_end(old_bytes), tag_end(new_bytes)
            if new_bytes[new_start:new_end] != old_bytes[old_start:old_end]:
                problems.append("bytes after the first ID3v2 tag changed")
    return problems


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make_all(sys.argv[2])
    elif command == "huge":
        make_huge(sys.argv[2], os.path.dirname(sys.argv[2]))
    elif command == "snapshot":
        with open(sys.argv[3], "w") as f:
            json.dump(snapshot(sys.argv[2]), f)
    elif command == "expect":
        record = expect(sys.argv[2])
        if record is not None:
            for key in ("artist", "songname", "genre", "year"):
                print(record[key].hex())
    elif command == "compare":
        with open(sys.argv[2]) as f:
            before = json.load(f)
        for line in compare(before, sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6] == "1", sys.argv[7] == "1"):
            print(line)
