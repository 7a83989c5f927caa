// The parts the print layouts share: the records as printed and their
// address lines.
#include "formats/printlayout.h"

#include "base/charset.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "search/clipboardexport.h"

TPagePainter::~TPagePainter() = default;
// Virtual because the factories hand out their layouts as std::unique_ptr<TPrintLayout>, which
// deletes them through this base.
TPrintLayout::~TPrintLayout() = default;

// Walks the chain by nextSelected and converts each field into strings of its own. An empty
// selection gives an empty vector, which the label, envelope and letter factories refuse.
std::vector<TPrintRecord> selectedPrintRecords() {
    std::vector<TPrintRecord> records;
    for (const rec* r = selectedRecordList; r; r = r->nextSelected) {
        TPrintRecord p;
        p.name = windowsToUtf8(r->name);
        p.contact = windowsToUtf8(r->contact);
        p.address1 = windowsToUtf8(r->address1);
        p.address2 = windowsToUtf8(r->address2);
        p.city = windowsToUtf8(r->city);
        // The record holds an index into abbr; one outside the table leaves the state empty, and
        // addressLines then leaves out its comma. The business type below is guarded in the same
        // way.
        if (r->state >= 0 && r->state < kNumStates)
            p.state = windowsToUtf8(abbr[r->state]);
        p.zip = windowsToUtf8(r->zip);
        p.phone = windowsToUtf8(phoneText(r->phoneArea, r->phonePrefix, r->phoneNumber).c_str());
        p.fax = windowsToUtf8(phoneText(r->faxArea, r->faxPrefix, r->faxNumber).c_str());
        if (r->businessType >= 0 && r->businessType < numBusinessTypes)
            p.businessType = windowsToUtf8(businessTypes[r->businessType]);
        records.push_back(std::move(p));
    }
    return records;
}

std::vector<std::string> addressLines(const TPrintRecord& record, bool includeContact) {
    std::vector<std::string> lines;
    auto add = [&lines](const std::string& line) {
        if (!line.empty())
            lines.push_back(line);
    };
    add(record.name);
    if (includeContact)
        add(record.contact);
    add(record.address1);
    add(record.address2);
    // Each separator is added only when something stands before it: "Albany", "NY" and "12207"
    // give "Albany, NY 12207", without the city "NY 12207", and the ZIP alone "12207". With all
    // three empty, add drops the line.
    std::string last = record.city;
    if (!record.state.empty())
        last += (last.empty() ? "" : ", ") + record.state;
    if (!record.zip.empty())
        last += (last.empty() ? "" : " ") + record.zip;
    add(last);
    return lines;
}

const std::vector<TEnvelopeSize>& envelopeSizes() {
    constexpr double kMillimetre = 72.0 / 25.4;
    // Built on the first call and kept, so references to its entries stay valid. DL comes to about
    // 623.6 by 311.8 points.
    static const std::vector<TEnvelopeSize> sizes = {
        {"#10", {9.5 * 72, 4.125 * 72}},
        {"DL", {220 * kMillimetre, 110 * kMillimetre}},
        {"C5", {229 * kMillimetre, 162 * kMillimetre}},
    };
    return sizes;
}
