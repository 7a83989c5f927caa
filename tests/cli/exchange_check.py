#!/usr/bin/env python3
"""Reads the files tourbook-export writes with other programs' readers.

Usage: exchange_check.py vcard|xlsx|calc TOOLS_DIR

A data folder of generated businesses, with a few whose fields spreadsheets
change (leading zeros, a formula, a number in exponent form, the Windows
character set), is exported as CSV and as the format under test, and every
record of the other format must be the CSV's:

  vcard  the cards read by the vobject library: one FN, the business name,
         the same as ORG, KIND org, and the contact as RELATED.
  xlsx   the workbook unzipped and its XML read: the sheet's name, the bold
         and frozen header row, text cells only, the column widths.
  calc   the workbook converted back to CSV by LibreOffice Calc.

Exits 77 (skipped) when the reader is not installed.
"""
import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

SKIPPED = 77
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
SEARCH = "0\r\n0\r\n31\r\nc\r\nc\r\nc\r\nc\r\n" + "0 " * 20 + "\r\n0\r\n"
TRICKY = (
    "name,address 1,ZIP,phone,contact,business type,music types\r\n"
    "=2+3,1 Main St,02134,(302) 555-0101,Ann Lee,Club,Ska\r\n"
    '3E5 Lounge,"Suite 4, Back",00501,,"Bo ""B"" Ray",club,Ska;Blues\r\n'
    "Caf\u00e9 \u20acuro,12 Elm,1E5,,Zo\u00eb,Club,Ska\r\n"
)


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        fail(" ".join(args) + ": " + done.stderr)
    return done


def csvRows(text):
    return list(csv.reader(io.StringIO(text, newline="")))


def prepare(tools, work):
    """The data folder and the CSV export of every record."""
    run(os.path.join(tools, "gendata"), "--count", "60", "-o", work)
    with open(os.path.join(work, "tricky.csv"), "w", encoding="utf-8", newline="") as f:
        f.write(TRICKY)
    run(os.path.join(tools, "tourbook-import"), "-C", work, os.path.join(work, "tricky.csv"))
    search = os.path.join(work, "My [best]: clubs?.tbs")
    with open(search, "w", newline="") as f:
        f.write(SEARCH)
    out = os.path.join(work, "all.csv")
    run(os.path.join(tools, "tourbook-export"), "-C", work, "--format", "csv", "--output", out,
        search)
    with open(out, encoding="utf-8", newline="") as f:
        rows = csvRows(f.read())
    if len(rows) < 60 or not any(r[0] == "=2+3" for r in rows):
        fail("the export lacks records: %d rows" % len(rows))
    return search, rows


def export(tools, work, search, fmt, name):
    path = os.path.join(work, name)
    run(os.path.join(tools, "tourbook-export"), "-C", work, "--format", fmt, "--output", path,
        search)
    return path


def checkVCards(tools, work):
    try:
        import vobject
    except ImportError:
        print("SKIP: the vobject library is missing (Debian package python3-vobject)")
        return SKIPPED
    search, rows = prepare(tools, work)
    header = rows[0]
    path = export(tools, work, search, "vcard", "all.vcf")
    with open(path, encoding="utf-8", newline="") as f:
        cards = list(vobject.readComponents(f.read()))
    if len(cards) != len(rows) - 1:
        fail("%d cards for %d records" % (len(cards), len(rows) - 1))
    for card, row in zip(cards, rows[1:]):
        record = dict(zip(header, row))
        names = card.contents.get("fn", [])
        if len(names) != 1:
            fail("%s: %d FN" % (record["name"], len(names)))
        if names[0].value != record["name"] or card.org.value != [record["name"]]:
            fail("%s: FN %r, ORG %r" % (record["name"], names[0].value, card.org.value))
        if card.kind.value != "org":
            fail("%s: KIND %r" % (record["name"], card.kind.value))
        related = [r.value for r in card.contents.get("related", [])]
        if related != ([record["contact"]] if record["contact"] else []):
            fail("%s: RELATED %r, contact %r" % (record["name"], related, record["contact"]))
    print("%d cards, each with one FN" % len(cards))
    return 0


def cellColumn(ref):
    letters = re.match(r"[A-Z]+", ref).group(0)
    n = 0
    for c in letters:
        n = n * 26 + ord(c) - ord("A") + 1
    return n - 1


def checkWorkbook(tools, work):
    search, rows = prepare(tools, work)
    path = export(tools, work, search, "xlsx", "all.xlsx")
    with zipfile.ZipFile(path) as z:
        workbook = ET.fromstring(z.read("xl/workbook.xml"))
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
        styles = ET.fromstring(z.read("xl/styles.xml"))
    names = [s.get("name") for s in workbook.iter(MAIN + "sheet")]
    if names != ["My _best__ clubs_"]:
        fail("sheets %r" % names)
    pane = sheet.find(f"{MAIN}sheetViews/{MAIN}sheetView/{MAIN}pane")
    if pane is None or pane.get("ySplit") != "1" or pane.get("state") != "frozen":
        fail("the header row is not frozen")
    fonts = styles.findall(f"{MAIN}fonts/{MAIN}font")
    xfs = styles.findall(f"{MAIN}cellXfs/{MAIN}xf")

    def bold(cell):
        xf = xfs[int(cell.get("s", "0"))]
        return fonts[int(xf.get("fontId", "0"))].find(MAIN + "b") is not None

    read = []
    for row in sheet.iter(MAIN + "row"):
        values = [""] * len(rows[0])
        for cell in row.findall(MAIN + "c"):
            if cell.get("t") != "inlineStr":
                fail("cell %s is not text: %r" % (cell.get("r"), cell.get("t")))
            if bold(cell) != (row.get("r") == "1"):
                fail("cell %s: bold %s" % (cell.get("r"), bold(cell)))
            values[cellColumn(cell.get("r"))] = "".join(cell.find(MAIN + "is").itertext())
        read.append(values)
    if read != rows:
        bad = next(i for i, (a, b) in enumerate(zip(read, rows)) if a != b)
        fail("row %d: %r, exported %r" % (bad + 1, read[bad], rows[bad]))
    widths = [int(float(c.get("width"))) for c in sheet.iter(MAIN + "col")]
    longest = [max(len(r[c]) for r in rows) + 1 for c in range(len(rows[0]))]
    if widths != longest:
        fail("widths %r for texts of %r characters" % (widths, longest))
    print("%d rows read back, every cell text" % len(read))
    return 0


def checkCalc(tools, work):
    soffice = shutil.which("soffice")
    if not soffice:
        print("SKIP: LibreOffice Calc is not installed (Debian package libreoffice-calc-nogui)")
        return SKIPPED
    search, rows = prepare(tools, work)
    path = export(tools, work, search, "xlsx", "all.xlsx")
    out = os.path.join(work, "calc")
    # Comma, double quote, UTF-8, from the first line; a profile of its own
    # so that a running Calc is left alone.
    run(soffice, "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
        "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", out, path)
    with open(os.path.join(out, "all.csv"), encoding="utf-8", newline="") as f:
        read = csvRows(f.read())
    if read != rows:
        bad = next((i for i, (a, b) in enumerate(zip(read, rows)) if a != b), len(read))
        fail("Calc row %d: %r, exported %r" % (bad + 1, read[bad:bad + 1], rows[bad:bad + 1]))
    print("%d rows as Calc reads them, every cell the field as exported" % len(read))
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("vcard", "xlsx", "calc"):
        print(__doc__)
        return 2
    check = {"vcard": checkVCards, "xlsx": checkWorkbook, "calc": checkCalc}[sys.argv[1]]
    work = tempfile.mkdtemp(prefix="tourbook-exchange-")
    try:
        return check(sys.argv[2], work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
