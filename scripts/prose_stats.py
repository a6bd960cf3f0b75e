#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Prints how long the sentences of a document or of a source file's comments are.

Usage: prose_stats.py FILE...

For each file one line: the number of sentences, the average and the longest sentence in
words. What counts as prose:
  - .h/.cpp and other C++ files: comment lines, those starting with // after indentation
    (// and ///). Consecutive comment lines are one block; a block is a paragraph.
  - .md files: every paragraph outside code blocks (``` or ~~~) and tables (lines starting
    with |); headings are left out. A list item starts a paragraph of its own.
A sentence ends at '.', '!' or '?' followed by a space or the paragraph's end (closing
quotes and brackets may come between); a paragraph's trailing text without such an end is
a sentence too. A word is a whitespace-separated token holding a letter or a digit. Dots
inside tokens (mxl.ini, 0.154, e.g.) do not end a sentence.
"""
import re
import sys

CPP_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx")
LIST_ITEM = re.compile(r"^\s*(?:[-*+]|\d+[.)])\s+")
COMMENT = re.compile(r"^\s*//+ ?(.*)$")
# An end mark, then optional closing characters, then a space or the end of the text.
SENTENCE_END = re.compile(r"[.!?][\"')\]`*]*(?=\s|$)")
# Tokens whose final dot is part of the word, not a sentence end.
ABBREVIATIONS = {"e.g.", "i.e.", "etc.", "vs.", "cf.", "no.", "approx."}


def cpp_paragraphs(text):
    paragraph = []
    for line in text.splitlines():
        match = COMMENT.match(line)
        if match:
            body = match.group(1).strip()
            if body:
                paragraph.append(body)
            elif paragraph:
                yield " ".join(paragraph)
                paragraph = []
            continue
        if paragraph:
            yield " ".join(paragraph)
            paragraph = []
    if paragraph:
        yield " ".join(paragraph)


def markdown_paragraphs(text):
    paragraph = []
    fence = None
    for line in text.splitlines():
        stripped = line.strip()
        if fence:
            if stripped.startswith(fence):
                fence = None
            continue
        if stripped.startswith(("```", "~~~")):
            fence = stripped[:3]
            if paragraph:
                yield " ".join(paragraph)
                paragraph = []
            continue
        starts_new = (not stripped or stripped.startswith(("|", "#"))
                      or LIST_ITEM.match(line))
        if starts_new and paragraph:
            yield " ".join(paragraph)
            paragraph = []
        if not stripped or stripped.startswith(("|", "#")):
            continue
        paragraph.append(LIST_ITEM.sub("", line, count=1).strip())
    if paragraph:
        yield " ".join(paragraph)


def sentences(paragraph):
    start = 0
    for match in SENTENCE_END.finditer(paragraph):
        token = paragraph[:match.end()].split()[-1].lower().strip("(\"'`*")
        if token in ABBREVIATIONS:
            continue
        yield paragraph[start:match.end()]
        start = match.end()
    rest = paragraph[start:]
    if rest.strip():
        yield rest


def word_count(sentence):
    return sum(1 for token in sentence.split() if re.search(r"\w", token))


def stats(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    paragraphs = cpp_paragraphs(text) if path.endswith(CPP_SUFFIXES) else markdown_paragraphs(text)
    lengths = [n for p in paragraphs for n in map(word_count, sentences(p)) if n > 0]
    return lengths


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    for path in argv[1:]:
        lengths = stats(path)
        if not lengths:
            print(f"{path}: no sentences")
            continue
        average = sum(lengths) / len(lengths)
        print(f"{path}: {len(lengths)} sentences, average {average:.1f} words, "
              f"longest {max(lengths)} words")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
