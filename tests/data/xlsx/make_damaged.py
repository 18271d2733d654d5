#!/usr/bin/env python3
"""Writes damaged/*.xls: one_sheet.xls (a one-sheet workbook written by
gnumeric) with one record changed in place, so that every file still passes
the compound-file checks and starts like a workbook. Each is a damage that
once made a reader read out of bounds or drop cells silently; the tests feed
them to the reader, which must give a message or the cells, never more.
Run once by hand when one_sheet.xls changes."""
import os, struct

here = os.path.dirname(os.path.abspath(__file__))
base = open(os.path.join(here, "one_sheet.xls"), "rb").read()

def record(data, header):
    at = data.find(header)
    assert at > 0 and data.find(header, at + 1) < 0 or header.startswith(b"\xfd"), header
    return at

def put(data, at, fmt, value):
    b = bytearray(data)
    struct.pack_into(fmt, b, at, value)
    return bytes(b)

sst = record(base, b"\xfc\x00\x65\x00")          # SST, 101 bytes
sheet = record(base, b"\x85\x00")                 # BOUNDSHEET
label = base.find(b"\xfd\x00\x0a\x00\x01\x00")    # LABELSST of row 2
files = {
    # The shared-string table claims 4 billion strings.
    "sst_count_huge.xls": put(base, sst + 8, "<I", 0xFFFFFFFF),
    # Its first string claims 65,535 characters in a record of 101 bytes.
    "sst_string_overrun.xls": put(base, sst + 12, "<H", 0xFFFF),
    # The first string has rich runs and a phonetic block beyond the record.
    "sst_runs_overrun.xls": put(put(base, sst + 14, "<B", 0x0C), sst + 12, "<H", 2),
    # A cell names shared string 0xFFFF0000.
    "labelsst_index_beyond.xls": put(base, label + 10, "<I", 0xFFFF0000),
    # A cell in column 300, beyond the last column IV.
    "labelsst_column_beyond.xls": put(base, label + 6, "<H", 300),
    # The sheet's records start beyond the end of the stream.
    "sheet_offset_beyond.xls": put(base, sheet + 4, "<I", 0x7FFFFFF0),
    # The shared-string record claims more bytes than the stream holds.
    "sst_length_beyond.xls": put(base, sst + 2, "<H", 0xFFFF),
}
for name, data in files.items():
    assert len(data) == len(base)
    open(os.path.join(here, "damaged", name), "wb").write(data)
