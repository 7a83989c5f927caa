#!/usr/bin/env bash
# End-to-end test of the clipboard after a saved search, on a real X server: besides the plain
# text it offers text/plain;charset=utf-8 and text/html, read back with xclip. The table holds
# one row per record, every cell marked as text, and its cells are the fields of the plain text
# in their order. Where LibreOffice is installed, Calc converts the table headless to CSV and
# every cell must arrive unchanged.
#
# Usage: clipboard.sh TOURBOOK TOURBOOK_EXPORT DATA_DIR TOURBOOK_IMPORT
# Before the search, two clubs whose fields a spreadsheet likes to change (ZIP codes with leading
# zeros, a name that reads as a number, an address that reads as a date, a field holding the
# delimiter, a contact that reads as a truth value) are imported into a copy of the data.
# The script runs on an X server of its own (xhelpers.sh). Every wait is
# bounded, so a window that never comes fails the test instead of hanging it.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xhelpers.sh
source "$here/xhelpers.sh"
startSession --limit 170 -- "$@"

tourbook=$(readlink -f "$1")
exporter=$(readlink -f "$2")
datadir=$(readlink -f "$3")
importer=$(readlink -f "$4")
# shellcheck disable=SC2034 # no screenshots; read by xhelpers.sh
shots=

export XDG_CONFIG_HOME=$work/config

run=$work/run
mkdir -p "$run"
cp "$datadir"/*.tbk "$datadir"/samples/*.tbs "$run"/
sample=$(cd "$run" && ls ./*.tbs | head -n 1)
sample=${sample#./}

# The sample search keeps Austin's clubs with rock among their music types.
printf '%s\r\n' 'name,address 1,address 2,city,state,zip,phone,business type,music types,contact' \
    '3E5 Lounge,12/03 Main St,"Suite 1, Rear",Austin,TX,01234,(512) 555-0199,Club,Classic Rock,TRUE' \
    '"Club ""Quoted""",0012 Oak St,,Austin,TX,00501,(512) 555-0198,Club,Classic Rock,1E10' \
    >"$work/tricky.csv"
"$importer" -C "$run" "$work/tricky.csv" >"$work/import.txt" 2>&1 || fail "the import failed"
grep -qx '2 added, 0 updated, 0 rejected, 0 duplicates' "$work/import.txt" ||
    fail "the import did not add both clubs: $(cat "$work/import.txt")"

read_clipboard() { timeout 5 xclip -o -selection clipboard -t "$1" 2>/dev/null; }

note "tourbook $sample: the clipboard offers the text, UTF-8 text and an HTML table"
"$exporter" -C "$run" "$run/$sample" >"$work/expected.txt" 2>"$work/runner.txt" ||
    fail "the runner failed"
records=$(grep -o 'Copied [0-9]*' "$work/runner.txt" | grep -o '[0-9]*')
if [ -z "$records" ] || [ "$records" -eq 0 ]; then
    fail "the runner copied no records"
fi

printf 'before the search' | xclip -selection clipboard -i
(cd "$run" && exec "$tourbook" "$sample") >>"$work/out.txt" 2>&1 &
pid=$!
waitMain "$pid" "$work/out.txt"
box=$(waitOtherWindow "$pid" Tourbook "$main" 30)
[ -n "$box" ] || {
    fail "no count message after tourbook $sample"
    exit 1
}
keys "$box" Return
waitGone "$box" || fail "Enter did not close the count message"

read_clipboard TARGETS >"$work/targets.txt"
for type in text/plain "text/plain;charset=utf-8" text/html; do
    grep -qxF "$type" "$work/targets.txt" || fail "the clipboard does not offer $type"
done
read_clipboard "text/plain;charset=utf-8" >"$work/utf8.txt"
cmp -s "$work/expected.txt" "$work/utf8.txt" ||
    fail "text/plain;charset=utf-8 differs from the runner's export"
read_clipboard UTF8_STRING >"$work/plain.txt"
cmp -s "$work/expected.txt" "$work/plain.txt" || fail "the plain text differs from the runner's export"
read_clipboard text/html >"$work/table.html"

# The cells of the table, one row a line as JSON; checks that every cell is marked as text.
/usr/bin/python3 - "$work/table.html" >"$work/cells.json" <<'PY' || fail "the table is malformed"
import html.parser, json, sys

class Table(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.bad, self.charset = [], None, 0, False
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "meta" and a.get("charset") == "utf-8":
            self.charset = True
        elif tag == "tr":
            self.rows.append([])
        elif tag == "td":
            if a.get("sdnum") != "1033;0;@" or "mso-number-format:'\\@'" not in a.get("style", ""):
                self.bad += 1
            self.cell = ""
    def handle_endtag(self, tag):
        if tag == "td":
            self.rows[-1].append(self.cell)
            self.cell = None
    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data

t = Table()
t.feed(open(sys.argv[1], encoding="utf-8").read())
if not t.charset or t.bad:
    sys.exit("no utf-8 charset" if not t.charset else f"{t.bad} cells not marked as text")
for row in t.rows:
    print(json.dumps([c.replace("\u00a0", " ") for c in row]))
PY
for cell in '"3E5 Lounge"' '"12/03 Main St"' '"Suite 1, Rear"' '"01234"' '"00501"' '"0012 Oak St"'; do
    grep -qF "$cell" "$work/cells.json" || fail "no cell $cell in the table"
done
rows=$(wc -l <"$work/cells.json")
[ "$rows" = "$records" ] || fail "the table has $rows rows for $records records"

# Every cell is the next field of the plain text: in order, with only delimiters between.
/usr/bin/python3 - "$work/cells.json" "$work/expected.txt" <<'PY' || fail "the cells are not the fields"
import json, sys

text = open(sys.argv[2], encoding="utf-8", newline="").read()
at = 0
for n, line in enumerate(open(sys.argv[1], encoding="utf-8"), 1):
    for cell in json.loads(line):
        found = text.find(cell, at)
        if found < 0 or text[at:found].strip(",\t \r\n"):
            sys.exit(f"row {n}: cell {cell!r} is not the next field")
        at = found + len(cell)
PY

office=$(command -v soffice || command -v libreoffice || true)
if [ -z "$office" ]; then
    note "LibreOffice is not installed: the spreadsheet's reading of the table is not checked"
else
    note "LibreOffice Calc reads every cell of the table as it stands"
    mkdir -p "$work/calc"
    timeout 120 "$office" -env:UserInstallation=file://"$work/calc-profile" --headless \
        --infilter="HTML (StarCalc)" --convert-to "csv:Text - txt - csv (StarCalc):44,34,76" \
        --outdir "$work/calc" "$work/table.html" >/dev/null 2>&1 || fail "Calc did not convert the table"
    /usr/bin/python3 - "$work/cells.json" "$work/calc/table.csv" <<'PY' || fail "Calc changed cells"
import csv, json, sys

rows = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
calc = list(csv.reader(open(sys.argv[2], encoding="utf-8", newline="")))
for n, (want, got) in enumerate(zip(rows, calc), 1):
    got = [c.replace("\u00a0", " ") for c in got[: len(want)]] + [""] * (len(want) - len(got))
    if got != want:
        sys.exit(f"row {n}: {got!r} for {want!r}")
if len(calc) < len(rows):
    sys.exit(f"{len(calc)} rows for {len(rows)}")
PY
fi

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all clipboard checks passed"
