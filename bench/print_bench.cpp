// Mailing labels (Avery 5160) for 10,000 records to a PDF file, against
// readDatabase of 1,000,000 records. Prints the ratio and where the time
// goes (the records as printed, the layout, the PDF); exits 3 when the
// labels take more than twenty times the load.
#include "bench/benchdata.h"
#include "datastore/database.h"
#include "datastore/record.h"
#include "formats/labelcatalogue.h"
#include "formats/printlayout.h"
#include "platform/qt/printpages.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long kBaselineRecords = 1000000;
constexpr long kRecords = 10000;
constexpr double kTarget = 20.0;
// An odd number, so the median of each list is the time of one actual run and not the mean of two.
constexpr int kRuns = 3;

} // namespace

int main() {
    using bench::check;
    const double baseline = bench::loadBaseline(kBaselineRecords);
    // Drops the records in memory before the smaller database is read, so that the selection and
    // the labels cover that one alone.
    freeAllRecords();
    bench::databaseDirectory(kRecords);
    check(readDatabase() == 1, "readDatabase");
    selectAll();
    ensurePrintApplication();
    // Made once, ahead of the loop, so its cost falls in none of the timed stages.
    const auto measure = makeMeasuringPainter();
    TLabelOptions options;
    options.sheet = *findLabelSheet(builtInLabelSheets(), "5160");
    options.includeContact = true;
    const std::string pdf = bench::scratchRoot() + "/labels.pdf";
    std::vector<double> records, layouts, pdfs, totals;
    int pages = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Four clock readings cut each run into three adjoining stages, so within a run the stages
        // add up to its total. Medians are taken of each list separately, so the printed parts
        // need not add up to the printed total.
        auto start = bench::Clock::now();
        const std::vector<TPrintRecord> printed = selectedPrintRecords();
        auto laid = bench::Clock::now();
        const auto layout = makeLabelLayout(printed, options, *measure);
        check(layout != nullptr, "the layout of the labels");
        auto written = bench::Clock::now();
        check(writePdf(*layout, pdf), "writePdf");
        auto end = bench::Clock::now();
        pages = layout->pageCount();
        records.push_back(bench::seconds(laid - start));
        layouts.push_back(bench::seconds(written - laid));
        pdfs.push_back(bench::seconds(end - written));
        totals.push_back(bench::seconds(end - start));
    }
    const double total = bench::median(totals);
    // The two sides differ in record count: at the target of 20, a label may cost 20 * 1,000,000 /
    // 10,000 = 2,000 times what loading one record does.
    const double ratio = total / baseline;
    std::printf("labels of %ld records (%d pages of Avery 5160) to PDF: %.1f ms "
                "(records %.1f, layout %.1f, PDF %.1f)\n",
                kRecords, pages, total * 1e3, bench::median(records) * 1e3,
                bench::median(layouts) * 1e3, bench::median(pdfs) * 1e3);
    std::printf("readDatabase of %ld records: %.1f ms; ratio %.2f, target %.0f %s\n",
                kBaselineRecords, baseline * 1e3, ratio, kTarget,
                ratio <= kTarget ? "met" : "MISSED");
    freeAllRecords();
    // Uses the unrounded ratio, as the printed verdict does: exactly 20 passes, while 20.004
    // prints as 20.00 yet is missed and exits 3.
    return ratio <= kTarget ? 0 : 3;
}
