#!/usr/bin/env python3
"""Makes the workbooks of mixed_scripts.tsv as two other spreadsheet programs
write them: LibreOffice (.xls and .xlsx) and gnumeric (.xls and .xlsx, from
LibreOffice's .xlsx, whose formatting runs it keeps). Run once by hand when
the table changes (needs soffice and ssconvert); the tests read the files.

In the table "[b]...[/b]" marks a bold run and "[r]...[/r]" a red italic
run; the cells' texts are the table's without the marks. The first column
holds numbers.
"""
import html, os, re, shutil, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))
rows = [line.rstrip("\n").split("\t") for line in open(os.path.join(here, "mixed_scripts.tsv"), encoding="utf-8")]

def cell(text, first_column, header):
    if first_column and not header:
        return '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' % (text, text)
    if not text:
        return "<table:table-cell/>"
    body = html.escape(text, quote=False)
    body = re.sub(r"\[b\](.*?)\[/b\]", r'<text:span text:style-name="T1">\1</text:span>', body)
    body = re.sub(r"\[r\](.*?)\[/r\]", r'<text:span text:style-name="T2">\1</text:span>', body)
    return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % body

doc = ['<?xml version="1.0" encoding="UTF-8"?>',
       '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
       'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
       'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
       'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
       'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" '
       'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">',
       '<office:automatic-styles>',
       '<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>',
       '<style:style style:name="T2" style:family="text"><style:text-properties fo:color="#c00000" fo:font-style="italic"/></style:style>',
       '</office:automatic-styles><office:body><office:spreadsheet><table:table table:name="Sheet1">']
for r, row in enumerate(rows):
    doc.append("<table:table-row>" + "".join(cell(t, c == 0, r == 0) for c, t in enumerate(row)) + "</table:table-row>")
doc.append("</table:table></office:spreadsheet></office:body></office:document>")

work = tempfile.mkdtemp()
source = os.path.join(work, "mixed_scripts.fods")
open(source, "w", encoding="utf-8").write("\n".join(doc))
for kind in ("xls", "xlsx"):
    subprocess.run(["soffice", "--headless", "--convert-to", kind, "--outdir", work, source], check=True,
                   stdout=subprocess.DEVNULL)
    shutil.copy(os.path.join(work, "mixed_scripts." + kind), os.path.join(here, "mixed_scripts_libreoffice." + kind))
for kind in ("xls", "xlsx"):
    subprocess.run(["ssconvert", os.path.join(work, "mixed_scripts.xlsx"),
                    os.path.join(here, "mixed_scripts_gnumeric." + kind)], check=True, stderr=subprocess.DEVNULL)
shutil.rmtree(work)
