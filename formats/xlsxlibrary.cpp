// The functions of libxlsxwriter that the workbook export calls, loaded
// from the library when the first workbook is written rather than when a
// program starts: the library and those it needs take longer to load than
// a selective search of a large database takes to run, and most runs of
// the programs write no workbook.
//
// They are hidden, so that no shared object built from these sources
// offers them in place of the library's own to the library itself; the
// system headers that the library's header includes come first, so that
// their functions stay as they are.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <strings.h>

#pragma GCC visibility push(hidden)
#include <xlsxwriter.h>
#pragma GCC visibility pop

namespace {

// The library, loaded once; none when it cannot be loaded.
void* library() {
    static void* const handle = ::dlopen(TOURBOOK_XLSXWRITER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The library's function of that name and type, or none.
template <class F> F* function(const char* name) {
    void* handle = library();
    return handle ? reinterpret_cast<F*>(::dlsym(handle, name)) : nullptr;
}

} // namespace

// Every other function is called on what this one made, so only this one
// meets a library that could not be loaded: it makes no workbook then.
lxw_workbook* workbook_new_opt(const char* filename, lxw_workbook_options* options) {
    static auto* const f = function<decltype(workbook_new_opt)>("workbook_new_opt");
    if (!f) {
        errno = ELIBACC;
        return nullptr;
    }
    return f(filename, options);
}

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname) {
    static auto* const f = function<decltype(workbook_add_worksheet)>("workbook_add_worksheet");
    return f ? f(workbook, sheetname) : nullptr;
}

lxw_format* workbook_add_format(lxw_workbook* workbook) {
    static auto* const f = function<decltype(workbook_add_format)>("workbook_add_format");
    return f ? f(workbook) : nullptr;
}

lxw_error workbook_close(lxw_workbook* workbook) {
    static auto* const f = function<decltype(workbook_close)>("workbook_close");
    return f ? f(workbook) : LXW_ERROR_MEMORY_MALLOC_FAILED;
}

void lxw_workbook_free(lxw_workbook* workbook) {
    static auto* const f = function<decltype(lxw_workbook_free)>("lxw_workbook_free");
    if (f)
        f(workbook);
}

void format_set_num_format(lxw_format* format, const char* num_format) {
    static auto* const f = function<decltype(format_set_num_format)>("format_set_num_format");
    if (f)
        f(format, num_format);
}

void format_set_bold(lxw_format* format) {
    static auto* const f = function<decltype(format_set_bold)>("format_set_bold");
    if (f)
        f(format);
}

lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col,
                                 const char* string, lxw_format* format) {
    static auto* const f = function<decltype(worksheet_write_string)>("worksheet_write_string");
    return f ? f(worksheet, row, col, string, format) : LXW_ERROR_MEMORY_MALLOC_FAILED;
}

void worksheet_freeze_panes(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col) {
    static auto* const f = function<decltype(worksheet_freeze_panes)>("worksheet_freeze_panes");
    if (f)
        f(worksheet, row, col);
}

lxw_error worksheet_set_column(lxw_worksheet* worksheet, lxw_col_t first_col, lxw_col_t last_col,
                               double width, lxw_format* format) {
    static auto* const f = function<decltype(worksheet_set_column)>("worksheet_set_column");
    return f ? f(worksheet, first_col, last_col, width, format) : LXW_ERROR_MEMORY_MALLOC_FAILED;
}

char* lxw_strerror(lxw_error error_num) {
    static auto* const f = function<decltype(lxw_strerror)>("lxw_strerror");
    static char unknown[] = "Unknown error";
    return f ? f(error_num) : unknown;
}
