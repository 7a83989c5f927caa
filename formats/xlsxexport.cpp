// The workbook export of the selected records, written by libxlsxwriter.
#include "formats/xlsxexport.h"

#include "base/charset.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "formats/csvexport.h"
#include "search/clipboardexport.h"
#include "search/musictypes.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The longest sheet name spreadsheet programs take, in characters.
constexpr size_t kSheetNameCharacters = 31;
// The widest column, in characters.
constexpr double kWidestColumn = 255;
// The buffer of the file the library writes the sheet's rows to.
constexpr size_t kRowFileBuffer = size_t(1) << 20;

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t characters(std::string_view utf8) {
    return static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return !continuationByte(c); }));
}

bool isUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t bytes = 0;
        if (decodeUtf8(text.data() + i, text.size() - i, cp, bytes) != TUtf8Read::Character)
            return false;
        i += bytes;
    }
    return true;
}

// The text of a field of the Windows character set in UTF-8; plain ASCII
// is taken as it stands.
const char* utf8Of(const char* windows, std::string& buffer) {
    for (const char* p = windows; *p; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) {
            buffer = windowsToUtf8(windows);
            return buffer.c_str();
        }
    }
    return windows;
}

// The texts of a record's cells, in the columns' order. One object is
// filled again for every record, so that its buffers are reused instead of
// allocated for each record.
class TRecordCells {
  public:
    void fill(const rec* r, int16_t includeFlags) {
        count_ = 0;
        if (includeFlags & kIncludeName)
            add(r->name);
        if (includeFlags & kIncludeAddress) {
            add(r->address1);
            add(r->address2);
            add(r->city);
            add(r->state >= 0 && r->state < kNumStates ? abbr[r->state] : "");
            add(r->zip);
        }
        if (includeFlags & kIncludePhone) {
            phone_ = phoneText(r->phoneArea, r->phonePrefix, r->phoneNumber);
            add(phone_.c_str());
        }
        if (includeFlags & kIncludeFax) {
            fax_ = phoneText(r->faxArea, r->faxPrefix, r->faxNumber);
            add(fax_.c_str());
        }
        if (includeFlags & kIncludeContact)
            add(r->contact);
        add(r->businessType >= 0 && r->businessType < numBusinessTypes
                ? businessTypes[r->businessType]
                : "");
        music_ = musicTypeNames(r->musicTypes);
        add(music_.c_str());
    }
    size_t size() const { return count_; }
    const char* operator[](size_t i) const { return cells_[i]; }

  private:
    static constexpr size_t kMost = 11;
    void add(const char* windows) {
        cells_[count_] = utf8Of(windows, buffers_[count_]);
        ++count_;
    }
    const char* cells_[kMost] = {};
    std::string buffers_[kMost];
    std::string phone_, fax_, music_;
    size_t count_ = 0;
};

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Stores the failure and gives -1, the result of a failed export.
int32_t writeFailure(TFailure* failure, const std::string& step, const std::string& path, int error,
                     const char* detail = nullptr) {
    TFailure why = systemFailure(step, path, error != 0 ? error : EIO);
    if (detail)
        why.detail = detail;
    fail(failure, std::move(why));
    return -1;
}

// The workbook written to a temporary file beside the target, which the
// caller renames over it.
int32_t writeWorkbook(const std::string& temporary, const std::string& folder,
                      const std::string& sheetName, int16_t includeFlags, TFailure* failure,
                      const std::string& path) {
    lxw_workbook_options options = {};
    // Row by row to a temporary file of its own: the memory stays small
    // however many records there are.
    options.constant_memory = LXW_TRUE;
    std::vector<char> tmpdir(folder.begin(), folder.end());
    tmpdir.push_back('\0');
    options.tmpdir = tmpdir.data();
    options.use_zip64 = LXW_TRUE;
    // The buffer of the sheet's row file, which the library closes in
    // workbook_close: it outlives the workbook.
    std::vector<char> rowFileBuffer;
    lxw_workbook* workbook = workbook_new_opt(temporary.c_str(), &options);
    if (!workbook)
        return writeFailure(failure, "create", path, errno);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.c_str());
    if (!sheet) {
        lxw_workbook_free(workbook);
        return writeFailure(failure, "write", path, ENOMEM, "the sheet cannot be added");
    }
    // The library prints every cell to the row file a few bytes at a time
    // and copies the file into the workbook in small pieces when it
    // closes: a large buffer does both in a few large system calls instead
    // of one for every page. Nothing is written to the file before the
    // first row is done, so the buffer can still be set.
    if (sheet->optimize_tmpfile) {
        rowFileBuffer.resize(kRowFileBuffer);
        std::setvbuf(sheet->optimize_tmpfile, rowFileBuffer.data(), _IOFBF, rowFileBuffer.size());
    }
    // "@": cells typed in later are text too.
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    lxw_format* header = workbook_add_format(workbook);
    format_set_num_format(header, "@");
    format_set_bold(header);

    const std::vector<std::string> columns = csvColumns(includeFlags, true);
    std::vector<size_t> widths(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), columns[c].c_str(), header);
        widths[c] = characters(columns[c]);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    int32_t records = 0;
    lxw_error error = LXW_NO_ERROR;
    TRecordCells cells;
    for (const rec* r = selectedRecordList; r && error == LXW_NO_ERROR; r = r->nextSelected) {
        cells.fill(r, includeFlags);
        const auto row = static_cast<lxw_row_t>(records + 1);
        for (size_t c = 0; c < cells.size() && error == LXW_NO_ERROR; ++c) {
            const std::string_view cell(cells[c]);
            // An empty field is an empty cell.
            if (cell.empty())
                continue;
            // A string cell is text whatever it holds; the column's format
            // stands for the rest, which keeps every cell's XML short.
            error =
                worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), cell.data(), nullptr);
            // A text has no more characters than bytes: only one longer in
            // bytes than the column's width can widen it.
            if (cell.size() > widths[c])
                widths[c] = std::max(widths[c], characters(cell));
        }
        ++records;
    }
    for (size_t c = 0; c < columns.size(); ++c) {
        // One character more than the longest text leaves room for the
        // cell's margins and the bold header.
        const double width = std::min(kWidestColumn, static_cast<double>(widths[c]) + 1);
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width,
                             text);
    }
    const int errorBefore = errno;
    const lxw_error closed = workbook_close(workbook);
    if (error != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        const lxw_error why = error != LXW_NO_ERROR ? error : closed;
        return writeFailure(failure, "write", path, errno != errorBefore ? errno : EIO,
                            lxw_strerror(why));
    }
    return records;
}

} // namespace

std::string xlsxSheetName(std::string_view fileName) {
    const size_t slash = fileName.find_last_of('/');
    if (slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    const size_t dot = fileName.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0)
        fileName = fileName.substr(0, dot);
    std::string name =
        isUtf8(fileName) ? std::string(fileName) : windowsToUtf8(std::string(fileName).c_str());
    for (char& c : name) {
        if (std::strchr("[]:*?/\\", c) || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    // At most 31 characters, never cutting one in two.
    size_t count = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (!continuationByte(name[i]) && ++count > kSheetNameCharacters) {
            name.resize(i);
            break;
        }
    }
    while (!name.empty() && name.front() == '\'')
        name.erase(0, 1);
    while (!name.empty() && name.back() == '\'')
        name.pop_back();
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.empty() || lower == "history")
        return "Records";
    return name;
}

int32_t writeXlsxFile(const std::string& path, const std::string& sheetName, int16_t includeFlags,
                      TFailure* failure) {
    const std::string folder = folderOf(path);
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    // A read-only file stays as it is, for root too, as the other exports
    // leave it.
    if (exists && (old.st_mode & 0222) == 0) {
        TFailure readOnly = systemFailure("write", path, EACCES);
        readOnly.detail = "the file is read-only";
        readOnly.message = utf8ToWindows("The file " + path + " is read-only.");
        fail(failure, std::move(readOnly));
        return -1;
    }
    if (exists && ::access(path.c_str(), W_OK) != 0)
        return writeFailure(failure, "write", path, errno);
    const size_t slash = path.find_last_of('/');
    std::string temporary =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." +
        path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return writeFailure(failure, "create a temporary file for", path, errno);
    // The workbook gets the old file's permissions, or those a new file
    // gets.
    mode_t mode = old.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    const int32_t records =
        writeWorkbook(temporary, folder, sheetName, includeFlags, failure, path);
    if (records < 0) {
        ::unlink(temporary.c_str());
        return -1;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return writeFailure(failure, "write", path, error);
    }
    return records;
}
