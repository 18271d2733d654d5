#!/usr/bin/env python3
"""Writes legacy .xls workbooks record by record, as the format lays them
out, for the reader's tests and as seeds of its fuzz targets:

  legacy/*.xls        sound workbooks the reader must read cell for cell:
                      Excel 5/95 (BIFF5) texts in several code pages, a
                      BIFF5 text continued over CONTINUE records, BIFF8 texts
                      continued with and without the continuation's flags
                      byte, and one workbook with a record of every kind;
  damaged/*.xls       (besides those of make_damaged.py) files built to the
                      format's rules but wrong in one place, each of which
                      once made the reader hold gigabytes or lose cells with
                      no message;
  ../fuzz/xls_stream/ the workbook stream of each file above, as the
                      xls_stream fuzz target takes its input, and floods of
                      records that its replay checks against the reader's
                      bound on memory.

The expected cells are in the reader's test. Run by hand when this script
changes; the files are kept in the repository."""
import os, struct

here = os.path.dirname(os.path.abspath(__file__))
seeds = os.path.join(here, "..", "fuzz", "xls_stream")

# ------------------------------------------------------------ compound file

END, FREE, FATSECT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD

def dir_entry(name, kind, start, size, child=FREE, right=FREE):
    raw = name.encode("utf-16-le")
    e = bytearray(128)
    e[0:len(raw)] = raw
    struct.pack_into("<H", e, 0x40, len(raw) + 2 if name else 0)
    e[0x42] = kind
    e[0x43] = 1  # black
    struct.pack_into("<III", e, 0x44, FREE, right, child)
    struct.pack_into("<II", e, 0x74, start, size)
    return bytes(e)

def compound(stream, name="Workbook"):
    """A compound file with one stream in its root storage; a stream below
    4,096 bytes goes into the mini stream, as the format wants."""
    sectors, fat = [], []
    def chain(data, size=512):
        first = len(sectors)
        count = max(1, (len(data) + size - 1) // size)
        for i in range(count):
            sectors.append(data[i * size:(i + 1) * size].ljust(size, b"\0"))
            fat.append(first + i + 1 if i + 1 < count else END)
        return first
    mini = len(stream) < 4096
    if mini:
        count = (len(stream) + 63) // 64
        minifat = [i + 1 if i + 1 < count else END for i in range(count)]
        minifat += [FREE] * (-len(minifat) % 128)
        root_start = chain(stream.ljust(count * 64, b"\0"))
        minifat_start = chain(b"".join(struct.pack("<I", x) for x in minifat))
        root_size, stream_start = count * 64, 0
    else:
        stream_start = chain(stream)
        root_start, root_size, minifat_start = END, 0, END
    directory = (dir_entry("Root Entry", 5, root_start, root_size, child=1) +
                 dir_entry(name, 2, stream_start, len(stream)) +
                 dir_entry("", 0, FREE, 0) + dir_entry("", 0, FREE, 0))
    dir_start = chain(directory)
    fat_start = len(sectors)
    fat_count = 1  # the table covers its own sectors too
    while len(sectors) + fat_count > 128 * fat_count:
        fat_count += 1
    for i in range(fat_count):
        fat.append(FATSECT)
        sectors.append(b"")
    fat += [FREE] * (-len(fat) % 128)
    for i in range(fat_count):
        sectors[fat_start + i] = b"".join(struct.pack("<I", x) for x in fat[i * 128:(i + 1) * 128])
    header = bytearray(512)
    header[0:8] = bytes([0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1])
    struct.pack_into("<HHHHH", header, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<IIIIIIIII", header, 0x28, 0, fat_count, dir_start, 0, 4096,
                     minifat_start, 1 if mini else 0, END, 0)
    difat = [fat_start + i for i in range(fat_count)] + [FREE] * (109 - fat_count)
    struct.pack_into("<109I", header, 0x4C, *difat)
    return bytes(header) + b"".join(sectors)

# ------------------------------------------------------------------ records

def rec(kind, data):
    return struct.pack("<HH", kind, len(data)) + data

BOF, EOF, CONTINUE = 0x0809, 0x000A, 0x003C

class Book:
    """A workbook stream: the global records, then one substream per sheet.
    BIFF8 texts are UTF-16 (compressed when they can be); BIFF5 texts are
    bytes in the workbook's code page."""
    def __init__(self, biff=8, codepage=None):
        self.biff, self.codepage = biff, codepage
        self.globals, self.sheets = [], []  # globals: raw records (the SST among them)
        self.formats, self.xfs = [], [0]

    # texts
    def enc(self, text):
        if self.biff == 5:
            return text.encode(self.py_codec())
        return text.encode("latin-1") if all(ord(c) < 256 for c in text) else text.encode("utf-16-le")
    def py_codec(self):
        return {None: "cp1252", 1200: "latin-1"}.get(self.codepage, "cp%d" % (self.codepage or 1252))
    def short(self, text):  # a length byte, then the text
        b = self.enc(text)
        if self.biff == 5:
            return struct.pack("<B", len(b)) + b
        return struct.pack("<BB", len(text), 0 if len(b) == len(text) else 1) + b
    def long(self, text):  # a length of two bytes, then the text
        b = self.enc(text)
        if self.biff == 5:
            return struct.pack("<H", len(b)) + b
        return struct.pack("<HB", len(text), 0 if len(b) == len(text) else 1) + b

    def date_xf(self):
        self.formats.append((164, "yyyy\\-mm\\-dd"))
        self.xfs.append(164)
        return len(self.xfs) - 1

    def stream(self):
        g = []
        bof = (struct.pack("<HHHHII", 0x0600, 5, 0x0DBB, 0x07CC, 0, 6) if self.biff == 8
               else struct.pack("<HHHH", 0x0500, 5, 0x0DBB, 0x07CC))
        g.append(rec(BOF, bof))
        if self.codepage is not None:
            g.append(rec(0x0042, struct.pack("<H", self.codepage)))
        for fid, code in self.formats:
            g.append(rec(0x041E, struct.pack("<H", fid) + (self.long(code) if self.biff == 8 else self.short(code))))
        for fmt in self.xfs:
            g.append(rec(0x00E0, struct.pack("<HH", 0, fmt) + bytes(16 if self.biff == 8 else 12)))
        g += self.globals
        sheet_recs = []
        for i, (name, cells) in enumerate(self.sheets):
            g.append(None)  # BOUNDSHEET, once the offsets are known
            sheet_recs.append((name, cells))
        g.append(rec(EOF, b""))
        bounds = [i for i, r in enumerate(g) if r is None]
        def boundsheet(offset, name):
            return rec(0x0085, struct.pack("<IBB", offset, 0, 0) + self.short(name))
        length = sum(len(r) for r in g if r is not None) + sum(len(boundsheet(0, n)) for n, _ in sheet_recs)
        offsets, bodies = [], []
        for name, cells in sheet_recs:
            body = rec(BOF, (struct.pack("<HHHHII", 0x0600, 0x10, 0x0DBB, 0x07CC, 0, 6) if self.biff == 8
                             else struct.pack("<HHHH", 0x0500, 0x10, 0x0DBB, 0x07CC))) + b"".join(cells) + rec(EOF, b"")
            offsets.append(length + sum(len(b) for b in bodies))
            bodies.append(body)
        self.offsets = offsets
        for (name, _), at, off in zip(sheet_recs, bounds, offsets):
            g[at] = boundsheet(off, name)
        return b"".join(g) + b"".join(bodies)

    # cells
    def place(self, cell):
        col = ord(cell[0]) - ord("A")
        row = int(cell[1:]) - 1
        return row, col
    def label(self, cell, text, xf=0):
        r, c = self.place(cell)
        return rec(0x0204, struct.pack("<HHH", r, c, xf) + self.long(text))
    def number(self, cell, value, xf=0):
        r, c = self.place(cell)
        return rec(0x0203, struct.pack("<HHHd", r, c, xf, value))
    def rk(self, cell, value, xf=0):
        r, c = self.place(cell)
        return rec(0x027E, struct.pack("<HHHI", r, c, xf, rk_of(value)))
    def mulrk(self, cell, values):
        r, c = self.place(cell)
        body = struct.pack("<HH", r, c) + b"".join(struct.pack("<HI", 0, rk_of(v)) for v in values)
        return rec(0x00BD, body + struct.pack("<H", c + len(values) - 1))
    def boolerr(self, cell, value, error=False):
        r, c = self.place(cell)
        return rec(0x0205, struct.pack("<HHHBB", r, c, 0, value, 1 if error else 0))
    def formula(self, cell, result):
        """result: a number, True/False, ("error", code), a text, or "" """
        r, c = self.place(cell)
        if isinstance(result, bool):
            res = struct.pack("<BBBBBBH", 1, 0, int(result), 0, 0, 0, 0xFFFF)
        elif isinstance(result, tuple):
            res = struct.pack("<BBBBBBH", 2, 0, result[1], 0, 0, 0, 0xFFFF)
        elif isinstance(result, str):
            res = struct.pack("<BBBBBBH", 0 if result else 3, 0, 0, 0, 0, 0, 0xFFFF)
        else:
            res = struct.pack("<d", result)
        tokens = b"\x1e\x01\x00"  # the integer 1; the reader keeps the cached result
        head = struct.pack("<HHH", r, c, 0) + res + struct.pack("<HI", 0, 0)
        out = rec(0x0006, head + struct.pack("<H", len(tokens)) + tokens)
        if isinstance(result, str) and result:
            out += rec(0x0207, self.long(result))
        return out
    def labelsst(self, cell, index):
        r, c = self.place(cell)
        return rec(0x00FD, struct.pack("<HHHI", r, c, 0, index))
    def rstring(self, cell, text, runs=2):
        r, c = self.place(cell)
        if self.biff == 5:
            tail = struct.pack("<B", runs) + bytes(2 * runs)
        else:
            tail = struct.pack("<H", runs) + bytes(4 * runs)
        return rec(0x00D6, struct.pack("<HHH", r, c, 0) + self.long(text) + tail)
    def blank(self, cell):
        r, c = self.place(cell)
        return rec(0x0201, struct.pack("<HHH", r, c, 0))
    def chart(self):  # an embedded chart: a substream of its own inside the sheet
        return (rec(BOF, struct.pack("<HHHHII", 0x0600, 0x20, 0x0DBB, 0x07CC, 0, 6)) +
                rec(0x0203, struct.pack("<HHHd", 0, 0, 0, 99.0)) + rec(EOF, b""))

def rk_of(value):
    if float(value).is_integer() and -(1 << 29) <= value < (1 << 29):
        return (int(value) << 2 | 2) & 0xFFFFFFFF
    if float(value * 100).is_integer():
        return (int(value * 100) << 2 | 3) & 0xFFFFFFFF
    return struct.unpack("<Q", struct.pack("<d", value))[0] >> 32 & 0xFFFFFFFC

# --------------------------------------------------------------- workbooks

files = {}

def write(folder, name, stream, container=None):
    files[(folder, name)] = (stream, container if container is not None else compound(stream))

# BIFF5 texts in the code pages of Western, Cyrillic and Chinese Windows, and
# in 1200, which marks UTF-16 but holds 8-bit texts in a BIFF5 workbook.
for cp, sheet, texts in [
    (1252, "Blatt1", ["€ 12 – “quoted” — café", "Œuvre ‰ ™ •"]),
    (1251, "Лист1", ["Привет", "Ёлка – ёж"]),
    (936, "工作表1", ["专利", "发明人 申请人"]),
    (1200, "Sheet1", ["café", "naïve"]),
]:
    b = Book(biff=5, codepage=cp)
    b.sheets.append((sheet, [b.label("A1", texts[0]), b.label("B1", texts[1]), b.number("A2", 7),
                             b.formula("B2", texts[0]), b.rstring("C2", texts[1])]))
    write("legacy", "biff5_cp%d.xls" % cp, b.stream())

# A BIFF5 text of 5,000 bytes: a record holds 2,080 bytes of data at most, so
# the text goes on in CONTINUE records, byte for byte. The same for a
# formula's text result.
b = Book(biff=5, codepage=1252)
long_text = ("Löng tëxt " * 500)[:5000]
head = struct.pack("<HHHH", 5, 7, 0, len(long_text)) + long_text.encode("cp1252")
label = rec(0x0204, head[:2080]) + rec(CONTINUE, head[2080:4160]) + rec(CONTINUE, head[4160:])
string = struct.pack("<H", len(long_text)) + long_text.encode("cp1252")
formula = b.formula("A1", "x")
formula = formula[:formula.index(struct.pack("<HH", 0x0207, 3))]
formula += rec(0x0207, string[:2080]) + rec(CONTINUE, string[2080:4160]) + rec(CONTINUE, string[4160:])
b.sheets.append(("Sheet1", [b.label("A2", "before"), label, formula, b.label("A7", "after")]))
write("legacy", "biff5_continued_text.xls", b.stream())

# BIFF8 texts continued in the next record: with the continuation's flags
# byte, as the format says (and switching from two bytes a character to
# one), and without it, as some writers leave it out, where the first
# character's low byte reads like a flags byte (가 is U+AC00, 나 U+B098).
b = Book(biff=8, codepage=1200)
wide = "X가나".encode("utf-16-le")
head = struct.pack("<HHHHB", 0, 0, 0, 3, 1)
unflagged_label = rec(0x0204, head + wide[:2]) + rec(CONTINUE, wide[2:])
flagged_label = rec(0x0204, struct.pack("<HHHHB", 0, 1, 0, 5, 1) + "가나".encode("utf-16-le")) + rec(CONTINUE, b"\x00ab" + b"c")
# The shared strings of a writer that leaves the flags byte out: "X가나"
# cut after X, "abc", and "가나다라" cut after 나.
sst = struct.pack("<II", 3, 3) + struct.pack("<HB", 3, 1) + "X".encode("utf-16-le")
cont1 = "가나".encode("utf-16-le") + struct.pack("<HB", 3, 0) + b"abc" + struct.pack("<HB", 4, 1) + "가나".encode("utf-16-le")
cont2 = "다라".encode("utf-16-le")
b.globals.append(rec(0x00FC, sst) + rec(CONTINUE, cont1) + rec(CONTINUE, cont2))
b.sheets.append(("Sheet1", [unflagged_label, flagged_label, b.labelsst("A2", 0), b.labelsst("B2", 1), b.labelsst("C2", 2)]))
stream = b.stream()
write("legacy", "biff8_continued_flags.xls", stream)

# A BIFF8 workbook with a record of every kind that holds a value, dates in
# both a built-in and its own format, an embedded chart with its own cells
# (not the sheet's), and a second sheet.
b = Book(biff=8, codepage=1200)
# The shared strings as the format writes them: the third one, "가나abc", is
# cut after 나, and its continuation starts with a flags byte that turns to
# one byte a character.
sst = (struct.pack("<II", 3, 3) + b.long("공유 문자열") + b.long("shared") + struct.pack("<HB", 5, 1) +
       "가나".encode("utf-16-le"))
b.globals.append(rec(0x00FC, sst) + rec(CONTINUE, b"\x00abc"))
date = b.date_xf()
b.xfs.append(14)
builtin_date = len(b.xfs) - 1
b.sheets.append(("Sheet1", [
    b.label("A1", "출원번호"), b.labelsst("B1", 0), b.labelsst("C1", 1), b.labelsst("E1", 2),
    b.rstring("D1", "서식 있는 글"),
    b.number("A2", 1020040012345), b.rk("B2", 42), b.rk("C2", 0.25), b.mulrk("D2", [1, 2.5, -3]),
    b.boolerr("A3", 1), b.boolerr("B3", 0x07, error=True), b.formula("C3", 3.5), b.formula("D3", "수식 글"),
    b.formula("E3", True), b.formula("F3", ("error", 0x2A)), b.formula("G3", ""),
    b.number("A4", 45352, date), b.rk("B4", 45352.5, builtin_date), b.blank("C4"),
    b.chart(), b.label("A5", "last"),
]))
b.sheets.append(("Other", [b.label("A1", "other sheet")]))
write("legacy", "biff8_every_record.xls", b.stream())

# ------------------------------------------------------------ damaged files

# A cell record that claims more bytes than the stream holds: the
# stream ends inside A3's NUMBER.
b = Book(biff=8, codepage=1200)
b.sheets.append(("Sheet1", [b.label("A1", "one"), b.number("A2", 2)]))
stream = b.stream()
stream = stream[:-len(rec(EOF, b""))] + struct.pack("<HHHHH", 0x0203, 14, 2, 0, 0) + b"\0\0\0"
write("damaged", "cell_past_stream_end.xls", stream)

# A sheet whose records stop before its EOF.
b = Book(biff=8, codepage=1200)
b.sheets.append(("Sheet1", [b.label("A1", "one"), b.number("A2", 2)]))
write("damaged", "sheet_without_eof.xls", b.stream()[:-len(rec(EOF, b""))])

# A formula's text result missing before the next cell, and one coming only
# after another cell.
for name, cells in [
    ("formula_string_missing.xls", lambda b: [b.label("A1", "one"), b.formula("A2", "x")[:-len(rec(0x0207, b.long("x")))],
                                              b.number("A3", 3)]),
    ("formula_string_after_cell.xls", lambda b: [b.label("A1", "one"), b.formula("A2", "x")[:-len(rec(0x0207, b.long("x")))],
                                                 b.number("A3", 3), rec(0x0207, b.long("x"))]),
    ("formula_string_at_end.xls", lambda b: [b.label("A1", "one"), b.formula("A2", "x")[:-len(rec(0x0207, b.long("x")))]]),
]:
    b = Book(biff=8, codepage=1200)
    b.sheets.append(("Sheet1", cells(b)))
    write("damaged", name, b.stream())

# Two sheets whose offsets are equal, and a sheet at offset 0 (the
# workbook's own records).
b = Book(biff=8, codepage=1200)
b.sheets.append(("Sheet1", [b.label("A1", "first")]))
b.sheets.append(("Sheet2", [b.label("A1", "second")]))
stream = bytearray(b.stream())
second = stream.index(struct.pack("<H", 0x0085), stream.index(struct.pack("<H", 0x0085)) + 1)
struct.pack_into("<I", stream, second + 4, b.offsets[0])
write("damaged", "sheets_same_offset.xls", bytes(stream))
b = Book(biff=8, codepage=1200)
b.sheets.append(("Sheet1", [b.label("A1", "first")]))
stream = bytearray(b.stream())
struct.pack_into("<I", stream, stream.index(struct.pack("<H", 0x0085)) + 4, 0)
write("damaged", "sheet_offset_zero.xls", bytes(stream))

# A shared-string table with bytes left after its last string: it declares
# one string of three characters, "abc", and "def" follows, as a string
# whose length was damaged leaves it. No reading of the table ends at its
# end; a cell naming the string must not arrive as "abc".
b = Book(biff=8, codepage=1200)
sst = struct.pack("<II", 1, 1) + struct.pack("<HB", 3, 0) + b"abc" + b"def"
b.globals.append(rec(0x00FC, sst))
b.sheets.append(("Sheet1", [b.label("A1", "first"), b.labelsst("A2", 0)]))
write("damaged", "sst_bytes_after_last_string.xls", b.stream())

# A shared-string table that holds more whole strings than it declares (a
# writer that counted wrong): two declared, "abc" and "가나다", then "defg",
# which goes on in a CONTINUE record after its flags byte. The declared
# strings read whole; a cell naming the third one names a string past the
# table and is refused, naming that cell.
def more_strings_than_declared(cells):
    b = Book(biff=8, codepage=1200)
    sst = (struct.pack("<II", 3, 2) + b.long("abc") + b.long("가나다") + struct.pack("<HB", 4, 0) + b"de")
    b.globals.append(rec(0x00FC, sst) + rec(CONTINUE, b"\x00fg"))
    b.sheets.append(("Sheet1", [b.labelsst(ref, i) for ref, i in cells]))
    return b.stream()
write("legacy", "sst_more_strings_than_declared.xls", more_strings_than_declared([("A1", 0), ("B1", 1)]))
write("damaged", "sst_cell_names_extra_string.xls", more_strings_than_declared([("A1", 0), ("A2", 2)]))

# A formula whose cached result is of a kind the format does not have: the
# marker 0xFFFF, then the kind byte 4.
b = Book(biff=8, codepage=1200)
formula = bytearray(b.formula("A2", True))
formula[4 + 6] = 4  # the result's kind byte, after the record header and the cell's place
b.sheets.append(("Sheet1", [b.label("A1", "first"), bytes(formula), b.number("A3", 3)]))
write("damaged", "formula_result_unknown_kind.xls", b.stream())

# A BIFF5 workbook in a code page no converter knows.
b = Book(biff=5, codepage=1252)
b.sheets.append(("Sheet1", [b.label("A1", "text")]))
stream = b.stream().replace(rec(0x0042, struct.pack("<H", 1252)), rec(0x0042, struct.pack("<H", 12345)))
write("damaged", "biff5_unknown_code_page.xls", stream)

# A compound file of 64 KiB whose header names its all-zero sector 0 as
# each of 109 allocation-table sectors: every chain then leads to sector 0,
# whose entry leads to itself. Sector 1 is the directory, the workbook
# stream follows.
b = Book(biff=8, codepage=1200)
b.sheets.append(("Sheet1", [b.label("A1", "one")]))
stream = b.stream().ljust(4096, b"\0")
header = bytearray(compound(stream)[:512])
struct.pack_into("<III", header, 0x2C, 109, 1, 0)
struct.pack_into("<109I", header, 0x4C, *([0] * 109))
directory = (dir_entry("Root Entry", 5, END, 0, child=1) + dir_entry("Workbook", 2, 2, len(stream)) +
             dir_entry("", 0, FREE, 0) + dir_entry("", 0, FREE, 0))
body = (bytes(512) + directory + stream).ljust(64 * 1024 - 512, b"\0")
write("damaged", "fat_sector_repeated.xls", b"", bytes(header) + body)

# ------------------------------------------------------------------ floods

# Floods of records of 192 KiB, seeds of the xls_stream target only (its
# replay checks the reader's peak heap against the decoder's bound): a list
# of sheets of 12 bytes a sheet, empty CONTINUE records after the shared
# strings and after a text cell, and Excel 95 texts of euro signs (one byte
# in code page 1252, three in UTF-8). Each once made the reader hold 9 to
# 11 times the file.
FLOOD = 192 * 1024
floods = {}
b = Book(biff=8, codepage=1200)
b.sheets.append(("Sheet1", [b.label("A1", "x")]))
stream = b.stream()
at = stream.index(rec(EOF, b""))
floods["flood_sheet_list.bin"] = (stream[:at] + rec(0x0085, struct.pack("<IBBBB", 1, 0, 0, 0, 0)) * (FLOOD // 12) +
                                  stream[at:])
# (the sheet's offset now points into the flood: the sheet is refused, the
# flood is still held)
b = Book(biff=8, codepage=1200)
b.globals.append(rec(0x00FC, struct.pack("<IIHB", 1, 1, 3, 0) + b"abc") + rec(CONTINUE, b"") * (FLOOD // 4))
b.sheets.append(("Sheet1", [b.labelsst("A1", 0)]))
floods["flood_continue_after_sst.bin"] = b.stream()
b = Book(biff=8, codepage=1200)
b.sheets.append(("Sheet1", [b.label("A1", "x") + rec(CONTINUE, b"") * (FLOOD // 4), b.label("A2", "y")]))
floods["flood_continue_after_text.bin"] = b.stream()
b = Book(biff=5, codepage=1252)
b.sheets.append(("Sheet1", [rec(0x0204, struct.pack("<HHHH", r, 0, 0, 2072) + b"\x80" * 2072)
                            for r in range(FLOOD // 2084)]))
floods["flood_biff5_euro_texts.bin"] = b.stream()
for name, stream in floods.items():
    open(os.path.join(seeds, name), "wb").write(stream)

for (folder, name), (stream, container) in sorted(files.items()):
    open(os.path.join(here, folder, name), "wb").write(container)
    if stream:
        open(os.path.join(seeds, name.replace(".xls", ".bin")), "wb").write(stream)
