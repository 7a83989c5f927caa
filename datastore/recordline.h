// The line of one record in the database file: fifteen fields ended by
// '*', every character scrambled. Parsing a line into a record, straight
// from its scrambled bytes or from plain text, and building it back.
#pragma once

#include "base/textreader.h"
#include "datastore/record.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Added to every character when a line is written, subtracted when it is
// read. With this value no character from 0x20 to 0xFF scrambles to a NUL,
// a line feed, a carriage return or the end-of-file byte 1Ah.
inline constexpr unsigned char scrambleOffset = 0xFB;

// Longest line the reader accepts; longer lines are cut here.
inline constexpr int kMaxLineLength = 498;

// The end-of-file byte of text files written by old DOS and Windows tools:
// it ends the file, and the line it is in.
inline constexpr char kEndOfFileByte = 0x1A;

// Whether a raw line of a run (length bytes, without its line feed) makes
// a record; length becomes what the loader reads of it.
bool rawLineMakesRecord(const char* start, size_t& length);

// The fields of a raw line that a search tests, read as the loader reads
// them into a record: the numbers as values, the name and the city as
// their scrambled bytes, cut to the width of their field.
struct TRecordKeys {
    int16_t businessType;
    int16_t state;
    int32_t musicTypes;
    const char* name;
    size_t nameLength;
    const char* city;
    size_t cityLength;
};

// Field numbers of the line, counted from 1.
enum : int {
    kFieldBusinessType = 1,
    kFieldName = 2,
    kFieldCity = 5,
    kFieldState = 6,
    kFieldMusicTypes = 15,
};

// Reads the keys of the first fields fields of the line; those of later
// fields are left as they are.
void readRecordKeys(const char* start, size_t length, TRecordKeys& keys,
                    int fields = kFieldMusicTypes);

// Parses a raw line that makes a record into r, as the loader does; both
// links become none and the region is that of the scheme in force.
void readRawRecord(const char* start, size_t length, rec* r);

// Parses one unscrambled line into a new record whose next is none.
rec* readRecord(const char* line);

// Reads one line of the database file (at most 498 characters; the rest of
// a longer line is dropped) into a buffer of 499 and unscrambles it; a
// character that unscrambles to a zero byte ends the text. The end-of-file
// byte 1Ah ends the file. Returns false at the end of the file when nothing
// was read; in.failed() tells a read error.
bool readEncryptedString(TTextReader& in, char* buffer);

// Scrambles text in place and writes it, without a line break.
void writeEncryptedString(FILE* out, char* text);

// Builds the record's line and writes it through writeEncryptedString.
void writeRecord(FILE* out, const rec* r);

// Whether a raw line, length bytes as keptRawLength gives them, makes a
// record. Empty lines do not; nor does a line whose first character
// unscrambles to a zero byte, which ends it at once.
bool rawLineHasRecord(const char* start, size_t length);

// The bytes of a raw line (without its line feed) that are read: without a
// carriage return at its end, and at most kMaxLineLength.
size_t keptRawLength(const char* line, size_t length);

// Parses the raw line [start, end) into r; the links are left as they
// were, the region is that of the scheme in force.
void parseRawLine(const char* start, const char* end, rec* r);

// A line of a run, found ahead of its parse. A line of the usual form
// (at least fifteen separators, no character that unscrambles to a zero
// byte, no longer than the longest kept, and room after it in the run for
// the wide reads of its parse) keeps where its fields end, so that its
// parse goes straight to them; any other line is parsed from its kept
// length.
struct TScannedLine {
    const char* start;
    uint16_t separators[15]; // offsets from start, of a line of the usual form
    uint16_t length;         // the kept length of any other line
    bool usual;
};

// Scans the lines of the run [p, end), each ended by a line feed but
// perhaps the last, from p on until a line ends at or past stop; appends
// those that make records to lines and returns where the next line starts.
const char* scanLines(const char* p, const char* stop, const char* end,
                      std::vector<TScannedLine>& lines);

// Parses a scanned line into r as parseRawLine parses it.
void parseScannedLine(const TScannedLine& line, rec* r);

// Builds the scrambled line of a record (at most 288 bytes, no line end)
// at out; returns its end.
char* buildRawLine(const rec* r, char* out);
