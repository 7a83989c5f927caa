// tourbook-tosql: writes the records of a data directory as SQL for
// sqlite3, the same records Tourbook loads (texts converted to UTF-8),
// indexed for the searches of bench/compare-sqlite. Usage: tourbook-tosql DIR | sqlite3 DB
#include "base/charset.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/musictypes.h"

#include <cstdio>
#include <string>

namespace {

// Appends text as an SQL string literal, doubling each single quote so that it doesn't end the
// literal: O'Brien becomes 'O''Brien'. Going byte by byte is sound after the conversion, since no
// byte of a multibyte UTF-8 character equals a quote.
void appendText(std::string& out, const char* text) {
    out += '\'';
    for (char c : windowsToUtf8(text)) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
}

} // namespace

int main(int argc, char** argv) {
    // A leading dash counts as an option, and there are none, so --help prints the usage too. A
    // directory whose name starts with a dash has to be given as ./-name.
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("Usage: tourbook-tosql DIR | sqlite3 DATABASE\n"
                   "Writes the reference tables and records of the data directory DIR as SQL.\n",
                   stderr);
        return 2;
    }
    setDataDirectory(argv[1]);
    TFailure failure;
    // Runs before any output, so a failure here leaves standard output empty and sqlite3 receives
    // no partial script.
    if (!loadReferenceTables(&failure)) {
        std::fprintf(stderr, "tourbook-tosql: %s\n", failure.describe().c_str());
        return 1;
    }
    readDatabase();

    // The inserts share one transaction, which spares sqlite3 a commit for each row. With the
    // journal off there is no rollback, and CREATE TABLE fails on tables that exist, so the script
    // is meant for a new database.
    std::string out =
        "PRAGMA journal_mode=OFF;\nPRAGMA synchronous=OFF;\nBEGIN;\n"
        "CREATE TABLE types(id INTEGER PRIMARY KEY, name TEXT);\n"
        "CREATE TABLE music(bit INTEGER PRIMARY KEY, name TEXT);\n"
        "CREATE TABLE states(id INTEGER PRIMARY KEY, name TEXT, abbr TEXT, region INTEGER);\n"
        "CREATE TABLE businesses(id INTEGER PRIMARY KEY, businessType INTEGER, name TEXT,\n"
        "  address1 TEXT, address2 TEXT, city TEXT, state INTEGER, zip TEXT, phoneArea TEXT,\n"
        "  phonePrefix TEXT, phoneNumber TEXT, faxArea TEXT, faxPrefix TEXT, faxNumber TEXT,\n"
        "  contact TEXT, musicTypes INTEGER);\n";
    for (int t = 0; t < numBusinessTypes; ++t) {
        out += "INSERT INTO types VALUES(";
        out += std::to_string(t);
        out += ',';
        appendText(out, businessTypes[t]);
        out += ");\n";
    }
    for (int bit = 0; bit < kMusicTypeCount; ++bit) {
        // Stores the position of the bit, not its mask: bit 3 is written as 3, not 8.
        out += "INSERT INTO music VALUES(";
        out += std::to_string(bit);
        out += ',';
        appendText(out, musicTypeName(bit));
        out += ");\n";
    }
    for (int s = 0; s < kNumStates; ++s) {
        out += "INSERT INTO states VALUES(";
        out += std::to_string(s);
        out += ',';
        appendText(out, states[s]);
        out += ",";
        appendText(out, abbr[s]);
        out += ',';
        out += std::to_string(statesToRegions[s]);
        out += ");\n";
    }
    // Numbers the records from 0 by their place in the list; the id is not a field of the record.
    long id = 0;
    for (const rec* r = recordList; r; r = r->next) {
        out += "INSERT INTO businesses VALUES(";
        out += std::to_string(id++);
        out += ',';
        out += std::to_string(r->businessType);
        // The INSERT names no columns, so the values must keep the order of CREATE TABLE: id,
        // type, these four, state, the eight below and the music types make its 16 columns.
        for (const char* text : {r->name, r->address1, r->address2, r->city}) {
            out += ',';
            appendText(out, text);
        }
        out += ',';
        out += std::to_string(r->state);
        // Written as quoted text, so a zip such as 02134 keeps its leading zero.
        for (const char* text : {r->zip, r->phoneArea, r->phonePrefix, r->phoneNumber, r->faxArea,
                                 r->faxPrefix, r->faxNumber, r->contact}) {
            out += ',';
            appendText(out, text);
        }
        out += ',';
        out += std::to_string(r->musicTypes);
        out += ");\n";
        // Checked only after a whole statement; past 1,048,576 bytes the text is written out and
        // the buffer reused, so the script is never held in memory whole.
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    // The indexes that a user of sqlite3 would make for the searches of
    // bench/compare-sqlite, on the leading columns of each, with the
    // statistics that let the planner choose among them.
    out += "COMMIT;\n"
           "CREATE INDEX businesses_type_state ON businesses(businessType, state);\n"
           "CREATE INDEX businesses_type_city ON businesses(businessType, city);\n"
           "CREATE INDEX businesses_state ON businesses(state);\n"
           "CREATE INDEX businesses_city ON businesses(city);\n"
           "ANALYZE;\n";
    // Writes what remains since the last full buffer; for a small database this is the entire
    // script.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
