// Writing 1,000,000 records as an XLSX workbook, against writing the same
// records as CSV, measured in the same run, both to files in the scratch
// directory. Prints the ratio; exits 3 when the workbook takes more than
// five times the CSV. Beside it, what bounds the workbook: the time zlib
// alone takes to compress the workbook's sheet as the library does it, the
// sizes of the sheet and the CSV, the peak memory and the machine's load.
#include "bench/benchdata.h"
#include "datastore/database.h"
#include "datastore/datafiles.h"
#include "datastore/record.h"
#include "formats/csvexport.h"
#include "formats/xlsxexport.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr long kRecords = 1000000;
constexpr double kTarget = 5.0;
constexpr int kRuns = 3;
constexpr int16_t kEveryGroup = 0x1F;
// The library hands the sheet to zlib in pieces of this size.
constexpr size_t kLibraryPiece = 16384;

using bench::check;

// A line of the process's status in megabytes, e.g. VmRSS (resident now)
// or VmHWM (the peak since the last resetPeak).
double statusMegabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024;
    }
    return -1;
}

// The peak resident memory counts from now (the generated database's peak
// is not the export's).
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double load() {
    double averages[1] = {0};
    return getloadavg(averages, 1) == 1 ? averages[0] : -1;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The seconds zlib takes to compress the sheet of the workbook at path as
// the library does (the default level, raw deflate, its pieces, with the
// CRC): no workbook written through the library takes less. The sheet is
// read back piece by piece, and only the compression is timed.
double compressionAlone(const std::string& path, uint64_t& sheetBytes) {
    const std::string zip = fileText(path);
    const std::string name = "xl/worksheets/sheet1.xml";
    constexpr size_t kLocalHeader = 30;
    size_t at = zip.find(name);
    while (at != std::string::npos &&
           (at < kLocalHeader || zip.compare(at - kLocalHeader, 4, "PK\3\4") != 0))
        at = zip.find(name, at + 1);
    check(at != std::string::npos, "finding the sheet in the workbook");
    const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<uint8_t>(zip[i])); };
    const size_t header = at - kLocalHeader;
    const size_t extra = byte(header + 28) | byte(header + 29) << 8;
    z_stream in{};
    z_stream out{};
    check(inflateInit2(&in, -MAX_WBITS) == Z_OK, "inflateInit2");
    check(deflateInit2(&out, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                       Z_DEFAULT_STRATEGY) == Z_OK,
          "deflateInit2");
    const size_t data = at + name.size() + extra;
    in.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
    in.avail_in = static_cast<uInt>(zip.size() - data);
    std::vector<Bytef> piece(kLibraryPiece), compressed(4 * kLibraryPiece);
    bench::Clock::duration spent{};
    uLong crc = crc32(0, nullptr, 0);
    sheetBytes = 0;
    for (int status = Z_OK; status != Z_STREAM_END;) {
        in.next_out = piece.data();
        in.avail_out = static_cast<uInt>(piece.size());
        status = inflate(&in, Z_NO_FLUSH);
        check(status == Z_OK || status == Z_STREAM_END, "reading the sheet back");
        const uInt got = static_cast<uInt>(piece.size()) - in.avail_out;
        sheetBytes += got;
        const auto start = bench::Clock::now();
        crc = crc32(crc, piece.data(), got);
        out.next_in = piece.data();
        out.avail_in = got;
        const int flush = status == Z_STREAM_END ? Z_FINISH : Z_NO_FLUSH;
        do {
            out.next_out = compressed.data();
            out.avail_out = static_cast<uInt>(compressed.size());
            deflate(&out, flush);
        } while (out.avail_out == 0);
        spent += bench::Clock::now() - start;
    }
    inflateEnd(&in);
    deflateEnd(&out);
    // Keeps the CRC from being left out as unused.
    check(crc != 0 || sheetBytes == 0, "the sheet's CRC");
    return bench::seconds(spent);
}

} // namespace

int main() {
    const double loadBefore = load();
    const std::string dir = bench::databaseDirectory(kRecords);
    setDataDirectory(dir);
    check(loadReferenceTables() == 1, "loading the reference tables");
    check(readDatabase() == 1, "readDatabase");
    selectAll();
    const double loaded = statusMegabytes("VmRSS");
    resetPeak();
    const std::string csvPath = bench::scratchRoot() + "/records.csv";
    const std::string xlsxPath = bench::scratchRoot() + "/records.xlsx";
    std::vector<double> csvs, workbooks, compressions;
    double peak = 0;
    uint64_t sheetBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto start = bench::Clock::now();
        check(writeCsvFile(csvPath, kEveryGroup, true) == kRecords, "the CSV export");
        csvs.push_back(bench::seconds(bench::Clock::now() - start));
        start = bench::Clock::now();
        check(writeXlsxFile(xlsxPath, "Records", kEveryGroup) == kRecords, "the workbook export");
        workbooks.push_back(bench::seconds(bench::Clock::now() - start));
        if (run == 0)
            peak = statusMegabytes("VmHWM");
        compressions.push_back(compressionAlone(xlsxPath, sheetBytes));
    }
    const double csv = bench::median(csvs), workbook = bench::median(workbooks);
    const double compression = bench::median(compressions);
    const double ratio = workbook / csv;
    const double megabyte = 1e6;
    std::printf("%ld records: CSV %.2f ms, XLSX %.2f ms, ratio %.2f, target %.1f %s\n", kRecords,
                csv * 1e3, workbook * 1e3, ratio, kTarget, ratio <= kTarget ? "met" : "MISSED");
    std::printf("  zlib alone on the sheet: %.2f ms, ratio %.2f (sheet %.1f MB of XML, CSV "
                "%.1f MB)\n",
                compression * 1e3, compression / csv, static_cast<double>(sheetBytes) / megabyte,
                static_cast<double>(std::filesystem::file_size(csvPath)) / megabyte);
    std::printf("  the rest of the workbook: %.2f ms, ratio %.2f\n", (workbook - compression) * 1e3,
                (workbook - compression) / csv);
    std::printf("  peak resident %.0f MB (%.0f MB with the records loaded, before the exports); "
                "load %.2f before, %.2f after\n",
                peak, loaded, loadBefore, load());
    freeAllRecords();
    return ratio <= kTarget ? 0 : 3;
}
