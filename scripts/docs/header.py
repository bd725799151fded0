#!/usr/bin/env python3
"""Reads include/gcd6.h as it is written (plain // comments) for the reference pages.

  header.py filter gcd6.h     prints the header with each comment in Doxygen's form (Doxygen
                              calls this as its INPUT_FILTER)
  header.py stops gcd6.h      names the functions with a Fatal line that the fatal handler's
                              section does not list (exit 1 if any)
  header.py mainpage gcd6.h DOCDIR
                              prints the landing page: the header's opening notes, the table
                              of families with their functions, links to the notes in DOCDIR

The header's own layout is the source:
  - the opening comment (before the include guard) holds the notes of the landing page, its
    "// ---- Title ----" lines starting subsections;
  - a "// ---- Title ----" line later on starts a family (a Doxygen group), the comment lines
    right under it describe the family;
  - the comment right under a declaration (no blank line between) is its contract, in the tags
    Pre/Room/Alias/Scratch/Returns/Fatal/State; a comment right above a declaration that follows
    no other declaration documents that one (the types); declarations in a run with no comment
    of their own share the comment that ends the run;
  - a comment at the end of a line documents what that line declares (fields, data, macros).
"""
import glob
import os
import re
import sys

TAGS = ("Pre", "Room", "Alias", "Scratch", "Returns", "Fatal", "State")
TAG_RE = re.compile(r"^(%s):\s*(.*)$" % "|".join(TAGS))
SECTION_RE = re.compile(r"^//\s*-{3,}\s*(.*?)\s*-*\s*$")
COMMENT_RE = re.compile(r"^\s*//(.*)$")


def slug(title):
    """A family's page id: its title up to any ':' or '(' (at most four words)."""
    words = re.sub(r"[^a-z0-9]+", " ", re.split(r"[:(]", title)[0].lower()).split()
    return "family_" + "_".join(words[:4])


# Names of the header's entities, linked where prose names them (set from the header read);
# "array" is also a plain word and is left alone.
NAMES = set()
PLAIN_WORDS = {"array"}


def set_names(src):
    NAMES.clear()
    for fam in families(src):
        NAMES.update(n for n in fam[2] if not n.startswith("__") and n not in PLAIN_WORDS)


def escape(text, link=True):
    """Doxygen/Markdown-safe text, with the header's names linked; `code spans` and "quoted
    lines" are kept as they are (Doxygen reads no commands inside double quotes)."""
    out = []
    names = re.compile(r"(?<![\w.])(%s)(?![\w(])" % "|".join(sorted(NAMES, key=len, reverse=True))) \
        if NAMES and link else None
    for i, part in enumerate(re.split(r'(`[^`]*`|"[^"]*")', text)):
        if i % 2 == 1:
            out.append(part)
            continue
        pieces = names.split(part) if names else [part]
        for k, piece in enumerate(pieces):
            if k % 2 == 1:
                out.append("@ref " + piece)
                continue
            piece = piece.replace("\\", "\\\\")
            piece = re.sub(r"([@&$#<>%*_~|])", r"\\\1", piece)
            out.append(piece)
    return "".join(out)


def strip_comment(lines):
    """The text of // lines, with the common indentation removed."""
    body = []
    for ln in lines:
        m = COMMENT_RE.match(ln)
        body.append(m.group(1) if m else ln)
    ind = min((len(b) - len(b.lstrip()) for b in body if b.strip()), default=0)
    return [b[ind:].rstrip() for b in body]


def prose(lines):
    """Free text: paragraphs joined, '- ' lists kept, blank lines kept."""
    out, item = [], None
    for b in lines:
        s = b.strip()
        if not s:
            if item is not None:
                out.append(item)
                item = None
            out.append("")
            continue
        lead = len(b) - len(b.lstrip())
        if s.startswith("- "):
            if item is not None:
                out.append(item)
            item = "- " + escape(s[2:])
        elif item is not None and lead > 0:
            item += " " + escape(s)
        else:
            if item is not None:
                out.append(item)
                item = None
            if out and out[-1] and not out[-1].startswith("- "):
                out[-1] += " " + escape(s)
            else:
                out.append(escape(s))
    if item is not None:
        out.append(item)
    return out


def contract(lines):
    """A contract comment as Doxygen text."""
    body = strip_comment(lines)
    desc, tags, tail = [], [], []
    for b in body:
        m = TAG_RE.match(b)
        if m:
            tags.append([m.group(1), m.group(2).strip()])
        elif tags and b.startswith(" ") and not tail:
            tags[-1][1] += " " + b.strip()
        elif tags:
            tail.append(b)
        else:
            desc.append(b)
    out = prose(desc)
    for tag, text in tags:
        out.append("")
        if tag == "Fatal" and text.rstrip(".").lower() != "none":
            out.append('@xrefitem fatal "Fatal" "Functions that can stop" ' + escape(text))
        else:
            out.append("@par %s:" % tag)
            out.append(escape(text))
    if tail:
        out.append("")
        out += prose(tail)
    return out


def doc_block(text_lines):
    if len(text_lines) == 1:
        return ["/** %s */" % text_lines[0]]
    return ["/**"] + [(" * " + t).rstrip() for t in text_lines] + [" */"]


def is_decl_start(ln):
    s = ln.strip()
    return bool(s) and not s.startswith("//") and not s.startswith("#") and \
        not s.startswith("}") and s not in ("extern \"C\" {",) and \
        (s.startswith("GCD6_API") or s.startswith("typedef") or s.startswith("__extension__"))


def split_trailing(ln):
    """(code, comment) of a line with a // comment after code."""
    m = re.match(r"^(.*?\S)\s*//\s?(.*)$", ln)
    if m and not m.group(1).lstrip().startswith("//"):
        return m.group(1), m.group(2)
    return ln, None


def filter_header(src):
    set_names(src)
    lines = src.split("\n")
    out = []
    i, n = 0, len(lines)
    # The opening comment goes to the landing page; the file keeps a pointer to it.
    while i < n and COMMENT_RE.match(lines[i]):
        i += 1
    out.append("/** @file gcd6.h")
    out.append(" * The library's only header: every entry point, its contract and its family.")
    out.append(" * The defaults its contracts rely on are on the @ref index \"main page\". */")
    out += [""] * max(0, i - 3)
    group_open = False
    pending = []      # declarations (as lists of lines) waiting for their comment
    pre_comment = None
    last_was_decl = False

    def flush(doc=None):
        nonlocal pending
        for d in pending:
            if doc is not None:
                out.extend(doc_block(doc))
            out.extend(d)
        pending = []

    while i < n:
        ln = lines[i]
        sm = SECTION_RE.match(ln)
        if sm and sm.group(1):
            flush()
            if group_open:
                out.append("/** @} */")
            j = i + 1
            desc = []
            while j < n and COMMENT_RE.match(lines[j]) and not SECTION_RE.match(lines[j]):
                desc.append(lines[j])
                j += 1
            text = ["@defgroup %s %s" % (slug(sm.group(1)), escape(sm.group(1), link=False))]
            if desc:
                text += [""] + prose(strip_comment(desc))
            out.extend(doc_block(text))
            out.append("/** @{ */")
            group_open = True
            i = j
            last_was_decl = False
            continue
        if COMMENT_RE.match(ln):
            j = i
            block = []
            while j < n and COMMENT_RE.match(lines[j]):
                block.append(lines[j])
                j += 1
            if last_was_decl and pending:
                flush(contract(block))
            elif j < n and is_decl_start(lines[j]):
                pre_comment = contract(block)
            else:
                flush()
                out.extend("" for _ in block)
            i = j
            last_was_decl = False
            continue
        if is_decl_start(ln):
            j = i
            decl = []
            depth = 0
            while j < n:
                code, trailing = split_trailing(lines[j])
                decl.append(code + (" ///< " + escape(trailing) if trailing else ""))
                depth += code.count("{") - code.count("}")
                j += 1
                if depth == 0 and code.rstrip().endswith(";"):
                    break
            if pre_comment is not None:
                flush()
                out.extend(doc_block(pre_comment))
                out.extend(decl)
                pre_comment = None
                last_was_decl = False
            else:
                pending.append(decl)
                last_was_decl = True
            i = j
            continue
        if ln.startswith("#define") and "//" in ln:
            code, trailing = split_trailing(ln)
            flush()
            out.append(code + " ///< " + escape(trailing))
            i += 1
            last_was_decl = False
            continue
        if ln.strip() == "" and pending:
            # A blank line ends a run of declarations: those left have no comment.
            flush()
        if ln.startswith("#ifdef __cplusplus") and group_open and i + 1 < n \
                and lines[i + 1].strip() == "}":
            out.append("/** @} */")
            group_open = False
        out.append(ln)
        i += 1
        last_was_decl = False
    flush()
    if group_open:
        out.append("/** @} */")
    return "\n".join(out)


def families(src):
    """[(title, id, description lines, [function names])] in header order."""
    fams = []
    for ln in src.split("\n"):
        sm = SECTION_RE.match(ln)
        if sm and sm.group(1):
            fams.append([sm.group(1), slug(sm.group(1)), []])
            continue
        m = (re.match(r"^GCD6_API\s+(?:extern\s+)?[^(;]*?\**\b([A-Za-z_][A-Za-z_0-9]*)\s*(\(|;|\[)", ln)
             or re.match(r"^#define\s+(GCD6_VERSION_[A-Z_]+)\b", ln)
             or re.match(r"^(?:__extension__\s+)?typedef\b.*?\(?\*?\s*([A-Za-z_][A-Za-z_0-9]*)\)?"
                         r"\s*(?:\([^)]*\))?\s*;", ln)
             or re.match(r"^}\s*([A-Za-z_][A-Za-z_0-9]*)\s*;", ln))
        if m and fams:
            fams[-1][2].append(m.group(1))
    return fams


def opening(src):
    lines = src.split("\n")
    block = []
    for ln in lines:
        if not COMMENT_RE.match(ln):
            break
        block.append(ln)
    return block


def mainpage(src, notes):
    set_names(src)
    block = opening(src)
    # Split the opening comment at its "---- Title ----" lines.
    parts, title, cur = [], None, []
    for ln in block:
        sm = SECTION_RE.match(ln)
        if sm and sm.group(1):
            parts.append((title, cur))
            title, cur = sm.group(1), []
        else:
            cur.append(ln)
    parts.append((title, cur))
    intro = parts[0][1]
    out = ["@mainpage gcd6 reference", ""]
    out += prose(strip_comment(intro))
    out += ["", "@section program The gcd6 program", "",
            "`cmake --install` also puts the program `gcd6` in `PREFIX/bin` with its manual page "
            "gcd6(1): `gcd6 gcd A B` prints the greatest common divisor of two polynomials in "
            "several variables over Z, computed with this library's readers and kernels "
            "(`gcd6 gcd --quiet 'x**2 - 1' '(x - 1)^3'` prints `x - 1`), and `gcd6 interp` "
            "recovers a sparse polynomial from its values alone. Results alone go to standard "
            "output, the report to standard error; `gcd6 gcd --help` gives the grammar of the "
            "input, `man gcd6` the options and the exit statuses.", ""]
    out += ["", "@section families Families", "",
            "| Family | Functions and data |", "|---|---|"]
    for title, gid, names in families(src):
        if not names:
            continue
        refs = " ".join("@ref %s" % nm if not nm.startswith("__") else "`%s`" % nm
                        for nm in names)
        out.append("| @ref %s \"%s\" | %s |" % (gid, escape(title, link=False), refs))
    out += ["", "Each family has its page (also under Modules above) with every contract; "
            "@ref gcd6.h \"the header\" holds them all in one file. The @ref fatal "
            "\"functions that can stop\" are listed on their own page. The notes on each "
            "layer (how it works, its memory, its crossovers) are under Related Pages: "
            + ", ".join("@ref %s" % p for p in notes) + ".", ""]
    for title, body in parts[1:]:
        sid = re.sub(r"[^a-z0-9]+", "_", title.lower()).strip("_")
        clean = re.sub(r"\s*\(.*$", "", title)
        out += ["@section %s %s" % (sid, escape(clean, link=False)), ""]
        text = strip_comment(body)
        if title.lower().startswith("contract tags"):
            rows = []
            for b in text:
                m = TAG_RE.match(b.strip())
                if m:
                    rows.append([m.group(1), m.group(2).strip()])
                elif rows and b.strip():
                    rows[-1][1] += " " + b.strip()
            if title != clean:
                out += [escape(title[len(clean):].strip(" ()")).capitalize() + ".", ""]
            out += ["| Tag | Meaning |", "|---|---|"]
            out += ["| %s | %s |" % (t, escape(m)) for t, m in rows]
        else:
            if title != clean:
                out += [escape(title[len(clean):].strip(" ()")).capitalize() + ":", ""]
            out += prose(text)
        out.append("")
    return "\n".join(out)


def unlisted_stops(src):
    """Functions whose contract has a Fatal line but which the handler's family (the section
    whose title starts with "Embedding") does not name."""
    lines = src.split("\n")
    listed, fatal, cur, in_embed = "", [], None, False
    for ln in lines:
        sm = SECTION_RE.match(ln)
        if sm and sm.group(1):
            in_embed = sm.group(1).startswith("Embedding")
            continue
        if in_embed and COMMENT_RE.match(ln):
            listed += " " + ln
        m = re.match(r"^GCD6_API\s+[^(]*?\b([A-Za-z_][A-Za-z_0-9]*)\s*\(", ln)
        if m:
            cur = m.group(1)
        elif re.match(r"^//\s*Fatal:", ln) and cur and not re.match(r"^//\s*Fatal:\s*none", ln):
            fatal.append(cur)
    missing = [f for f in fatal if not re.search(r"\b%s\b" % re.escape(f), listed)]
    funcs = re.findall(r"^GCD6_API\s+[^(]*?\b([A-Za-z_][A-Za-z_0-9]*)\s*\(", src, re.M)
    extra = [f for f in funcs if f not in fatal and f != "gcd6_set_fatal_handler"
             and re.search(r"\b%s\b" % re.escape(f), listed)]
    return missing + ["%s (named, but its contract has no Fatal line)" % f for f in extra]


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("filter", "mainpage", "stops"):
        sys.stderr.write(__doc__)
        sys.exit(2)
    with open(sys.argv[2], encoding="utf-8") as f:
        src = f.read()
    if sys.argv[1] == "stops":
        missing = unlisted_stops(src)
        for f in missing:
            sys.stdout.write("%s: the fatal handler's section and the Fatal lines differ on %s\n"
                             % (sys.argv[2], f))
        sys.exit(1 if missing else 0)
    if sys.argv[1] == "filter":
        if not sys.argv[2].endswith("gcd6.h"):
            sys.stdout.write(src)
            return
        sys.stdout.write(filter_header(src))
    else:
        docdir = sys.argv[3] if len(sys.argv) > 3 else os.path.join(
            os.path.dirname(sys.argv[2]), "..", "doc")
        notes = ["md_doc_" + os.path.basename(f)[:-3]
                 for f in sorted(glob.glob(os.path.join(docdir, "*.md")))]
        sys.stdout.write(mainpage(src, notes) + "\n")


if __name__ == "__main__":
    main()
