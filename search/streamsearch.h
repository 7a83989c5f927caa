// Runs a saved search straight over the database file, for the
// command-line runner, which knows its search before it reads any record:
// only the lines that pass the stages of the search become records.
#pragma once

#include "base/failure.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct rec;

// The result of streamSavedSearch when the database file cannot be read.
inline constexpr int32_t kSearchDatabaseFailed = -3;

// Does what readDatabase followed by loadSearchParameters(path) does, with
// the same text on the clipboard, the same message and the same count,
// without holding the whole database in memory: the file is read in
// blocks, each line is tested on the fields that the stages of the search
// need (business type, music types, then the name, city, state or region
// of the location stage in force), and only the lines that pass become
// records, on which the export runs. recordList holds those records
// afterwards.
//
// Failures come in the order of that pair of calls: kSearchDatabaseFailed
// with readDatabase's failure; -1 with the failure when the search file
// cannot be read (nothing else is done then); kSearchTablesFailed with the
// table reader's failure when the tables of the file's scheme cannot be
// read.
//
// exportRecords, when given, runs on the records found in place of the
// clipboard export and its message, before the scheme in force is put
// back; its result is the count returned.
int32_t streamSavedSearch(const char* path, TFailure* failure = nullptr,
                          const std::function<int32_t()>& exportRecords = nullptr);

// Where streamSavedSearchText writes the export text.
class TTextOutput {
  public:
    virtual ~TTextOutput() = default;
    // Writes length bytes; false when they could not be written, after
    // which nothing more is written.
    virtual bool write(const char* text, size_t length) = 0;
    // Called once after the last write; false when the text did not
    // arrive whole.
    virtual bool finish() = 0;
};

// Does what streamSavedSearch(path, failure) does, with the text that it
// would put on the clipboard written to output instead, converted to
// UTF-8 as the console writes the clipboard, and the same count, messages
// and failures, without making a record of any line: the lines are read,
// tested, parsed and formatted a block at a time, on several threads for a
// large file, and the text of each block is written in file order as it
// is done. The report "Copied N records to clipboard" is shown only when
// output took the whole text. recordList is empty afterwards.
//
// Nothing is written before it is known that the export cannot fail: for
// a database file that can only be read, not mapped, the text is written
// once the whole file has been read. A mapped file whose size does not
// show that its text fits has at most a few megabytes of text held: once
// a search keeps more, the line feeds of the rest of the file are counted,
// and when the bound they give shows that the text fits it is written as
// it is made. Otherwise the lines kept from then on are listed and
// counted, and read again to be written once the count shows that the
// text fits; a search that keeps too many lines to list has the rest of
// the file bounded, or else counted, and its text made again and written
// as it is made.
int32_t streamSavedSearchText(const char* path, TTextOutput& output, TFailure* failure = nullptr);

// Makes the text of the records of streamSavedSearchRecords in a file
// format.
class TRecordWriter {
  public:
    virtual ~TRecordWriter() = default;
    // The text before the records, once the search has been read (its
    // include flags are those of searchParameters); written even when no
    // record is.
    virtual std::string head() const = 0;
    // Appends the text of one record; called on several threads at once.
    virtual void append(const rec* r, std::string& out) const = 0;
};

// Does what streamSavedSearch(path, failure, exportRecords) does when
// exportRecords writes the head and then the text of each record found
// with writer to output and returns their count, with the same count and
// failures, without making a record of any line: the text is made and
// written as streamSavedSearchText makes and writes the export's, and is
// written as it is made whenever the file is mapped. No message is shown.
int32_t streamSavedSearchRecords(const char* path, const TRecordWriter& writer, TTextOutput& output,
                                 TFailure* failure = nullptr);

// The sizes in which streamSavedSearchText reads the file: the windows of
// the mapped file, the blocks of lines that the threads take, the most
// text it holds while it cannot yet know that the text fits, and the most
// lines it lists then (0: the defaults, 16 MB, 256 KB, 8 MB and 2,097,152
// lines). The text is the same with any sizes.
void setTextBlocks(size_t windowBytes, size_t blockBytes = 0, size_t holdBytes = 0,
                   size_t listLines = 0);

// The streaming part alone: runs the current searchParameters over the
// database file with the scheme in force, leaving in recordList the
// records that the stages keep and in selectedRecordList the result
// of applySearchParameters(searchParameters.searchFlags) over the whole
// database. Returns 1, or 0 with readDatabase's failure.
int streamSearchParameters(TFailure* failure = nullptr);
