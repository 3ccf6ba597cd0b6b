#!/usr/bin/env python3
"""The web build's fonts: small faces packed with the page, and the name faces fetched on demand.

    webfonts.py ASSET_DIR PACKED_DIR FETCHED_DIR

Writes:
  PACKED_DIR/DejaVuSans.ttf, PACKED_DIR/DejaVuSans-Bold.ttf
      the UI's two faces cut down to what the game's own texts use (every character in the assets'
      JSON and the opponents' names) plus Latin, Greek and Cyrillic for typed names: the first
      visit downloads only these.
  PACKED_DIR/index.json
      the faces the page may fetch later for a name the packed faces cannot draw, in the order the
      text tries them, each with the code points it covers ([[first, last], ...]), so the game
      fetches just the face a name needs.
  FETCHED_DIR/*.ttf
      those faces: full DejaVu, the Noto faces of other scripts, emoji and symbols (from Symbola)
      and common Chinese, Japanese and Korean (from Noto CJK, with TrueType outlines so the web's
      rasteriser reads them).
A file is only rewritten when what it is made from changed (a stamp in PACKED_DIR/../webfont-stamps), so a rebuild is
quick. Needs Debian's python3-fonttools.
"""
import hashlib
import json
import os
import re
import shutil
import sys

from fontTools import subset
from fontTools.ttLib import TTFont, newTable

DEJAVU = "/usr/share/fonts/truetype/dejavu"
NOTO = "/usr/share/fonts/truetype/noto"
CJK = "/usr/share/fonts/opentype/noto"
SYMBOLA = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"
CJK_SC = 2  # Noto Sans CJK's collection: JP, KR, SC, TC, HK; SC draws Chinese, kana and Hangul too

# Scripts of other languages, in the order the text tries them (as on the desktop).
NOTO_SCRIPTS = ["Arabic", "Hebrew", "Devanagari", "Bengali", "Gurmukhi", "Gujarati", "Tamil", "Telugu",
                "Kannada", "Malayalam", "Sinhala", "Thai", "Lao", "Khmer", "Myanmar", "Georgian", "Armenian",
                "Ethiopic"]

# Typed names: Latin with its accents, Greek, Cyrillic, general punctuation, currency signs.
NAME_RANGES = [(0x20, 0x7E), (0xA0, 0x24F), (0x370, 0x3FF), (0x400, 0x4FF), (0x2000, 0x206F), (0x20A0, 0x20CF),
               (0x2190, 0x21FF), (0x25A0, 0x25FF), (0xFFFD, 0xFFFD)]
# Emoji and pictographs, dingbats, arrows and shapes (what Symbola is asked for).
SYMBOL_RANGES = [(0x2190, 0x21FF), (0x2300, 0x23FF), (0x25A0, 0x27BF), (0x2900, 0x2BFF), (0x1F000, 0x1FAFF)]


def cjk_common():
    """The common characters of Chinese (GB 2312), Japanese (JIS X 0208) and Korean (KS X 1001)."""
    chars = set()
    for enc in ("gb2312", "euc_jp", "euc_kr"):
        for hi in range(0xA1, 0xFF):
            for lo in range(0xA1, 0xFF):
                try:
                    chars.update(bytes([hi, lo]).decode(enc))
                except UnicodeDecodeError:
                    pass
    chars.update(chr(c) for c in range(0x3000, 0x30FF + 1))  # CJK punctuation, kana
    chars.update(chr(c) for c in range(0xFF00, 0xFFEF + 1))  # full-width forms
    return {ord(c) for c in chars if ord(c) >= 0x2E80}


def game_text(asset_dir):
    """Every character the game's own data can put on screen."""
    found = set()

    def strings(value):  # JSON's own escapes ("\u2620") are characters too
        if isinstance(value, str):
            found.update(ord(c) for c in value)
        elif isinstance(value, dict):
            for k, v in value.items():
                strings(k)
                strings(v)
        elif isinstance(value, list):
            for v in value:
                strings(v)

    for root, _, files in os.walk(asset_dir):
        for name in files:
            path = os.path.join(root, name)
            if name.endswith(".txt"):
                with open(path, encoding="utf-8") as f:
                    found.update(ord(c) for c in f.read())
            elif name.endswith(".json"):
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                found.update(ord(c) for c in text)
                try:
                    strings(json.loads(text))
                except ValueError:
                    pass  # the game's own check names a broken file; the characters are counted
    return {c for c in found if c >= 0x20}


def expand(ranges):
    return {c for a, b in ranges for c in range(a, b + 1)}


def merged(codes, gap=1):
    """Ranges of code points; gaps up to `gap` are bridged (a character in one only costs a look
    in a face that turns out not to have it), which keeps the index small."""
    out = []
    for c in sorted(codes):
        if out and c <= out[-1][1] + gap:
            out[-1][1] = c
        else:
            out.append([c, c])
    return out


STAMPS = None


def stamp_path(target):
    folder = STAMPS
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, os.path.basename(target) + ".stamp")


def stamp_ok(target, key):
    stamp = stamp_path(target)
    return os.path.exists(target) and os.path.exists(stamp) and open(stamp).read() == key


def write_stamp(target, key):
    with open(stamp_path(target), "w") as f:
        f.write(key)


def source_key(source, *extra):
    st = os.stat(source)
    return hashlib.sha256(repr((source, st.st_size, st.st_mtime_ns, extra)).encode()).hexdigest()


def to_truetype(font):
    """CFF outlines to TrueType quadratic ones (the web's stb_truetype misreads some CFF)."""
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    order = font.getGlyphOrder()
    glyphs = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyphs)
        glyphs[name].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
        glyph = pen.glyph()
        glyf.glyphs[name] = glyph
    for name in order:
        glyf.glyphs[name].recalcBounds(glyf)
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    font["maxp"].tableVersion = 0x00010000
    for attr in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                 "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(font["maxp"], attr, 0)
    font["maxp"].maxZones = 1
    font["head"].indexToLocFormat = 0
    font["head"].glyphDataFormat = 0
    font["post"].formatType = 2.0
    font["post"].extraNames = []
    font["post"].mapping = {}
    font["post"].glyphOrder = order
    font.sfntVersion = "\0\1\0\0"


def cut(source, target, codes, font_number=0, truetype=False):
    """Writes source cut down to codes (with the layout HarfBuzz needs) as target."""
    key = source_key(source, sorted(codes), font_number, truetype)  # every code point: a new one re-cuts
    if stamp_ok(target, key):
        return
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.font_number = font_number
    options.hinting = False
    options.recalc_bounds = True
    font = subset.load_font(source, options, dontLoadGlyphNames=True)
    sub = subset.Subsetter(options)
    sub.populate(unicodes=codes)
    sub.subset(font)
    if truetype and "CFF " in font:
        to_truetype(font)
    subset.save_font(font, target, options)
    write_stamp(target, key)


def copy(source, target):
    key = source_key(source)
    if stamp_ok(target, key):
        return
    shutil.copyfile(source, target)
    write_stamp(target, key)


def coverage(path):
    font = TTFont(path, fontNumber=0, lazy=True)
    return set(font.getBestCmap() or {})


def main():
    global STAMPS
    if len(sys.argv) != 4:
        sys.exit("usage: webfonts.py ASSET_DIR PACKED_DIR FETCHED_DIR")
    asset_dir, packed, fetched = sys.argv[1:]
    STAMPS = os.path.join(os.path.dirname(os.path.abspath(packed)), "webfont-stamps")
    os.makedirs(packed, exist_ok=True)
    os.makedirs(fetched, exist_ok=True)

    wanted = game_text(asset_dir) | expand(NAME_RANGES)
    for name in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
        cut(os.path.join(DEJAVU, name), os.path.join(packed, name), wanted)
        print("webfonts: packed " + name, flush=True)

    # name: (source, how), in the order the text tries them; every face comes in both weights
    # where its family has them (the bold one for bold text), else one file for both.
    chain = [("DejaVuSansAll", {"Bold": os.path.join(DEJAVU, "DejaVuSans-Bold.ttf"),
                                "Regular": os.path.join(DEJAVU, "DejaVuSans.ttf")}, "copy")]
    for script in NOTO_SCRIPTS:
        chain.append(("NotoSans" + script, {w: os.path.join(NOTO, "NotoSans%s-%s.ttf" % (script, w))
                                            for w in ("Bold", "Regular")}, "copy"))
    chain.append(("Symbols", {"": SYMBOLA}, "symbols"))
    chain.append(("NotoSansCJK", {w: os.path.join(CJK, "NotoSansCJK-%s.ttc" % w) for w in ("Bold", "Regular")},
                  "cjk"))

    index = []
    cjk = cjk_common()
    symbols = expand(SYMBOL_RANGES)
    for family, weights, how in chain:
        files = {}
        covered = set()
        for weight, source in weights.items():
            if not os.path.exists(source):
                print("webfonts: no " + source + " (install the fonts named in scripts/setup); passed over",
                      flush=True)
                continue
            name = family + ("-" + weight if weight else "") + ".ttf"
            target = os.path.join(fetched, name)
            if how == "copy":
                copy(source, target)
            elif how == "symbols":
                cut(source, target, symbols)
            else:
                print("webfonts: cutting " + os.path.basename(source) + " to common CJK (once; about a minute)",
                      flush=True)
                cut(source, target, cjk, font_number=CJK_SC, truetype=True)
            files[weight or "Bold"] = name
            if not weight:
                files["Regular"] = name
            covered |= coverage(target)
        if files:
            index.append({"bold": files.get("Bold", files.get("Regular")),
                          "regular": files.get("Regular", files.get("Bold")),
                          "covers": merged(covered, gap=16)})
    with open(os.path.join(packed, "index.json"), "w") as f:
        json.dump({"faces": index}, f, separators=(",", ":"))
    print("webfonts: %d faces to fetch on demand in %s" % (len(index), fetched), flush=True)


if __name__ == "__main__":
    main()
