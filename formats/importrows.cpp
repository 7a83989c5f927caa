// One row of a CSV import read and checked.
#include "formats/importrows.h"

#include "base/charset.h"
#include "datastore/referencetables.h"
#include "formats/importthreads.h"
#include "search/musictypes.h"

#include <climits>
#include <cstring>
#include <iterator>

namespace {

// Exchange and line number as two groups of digits: "555 0190" or
// "555.0190", as contact services write them after the area code.
bool splitTwoGroups(std::string_view rest, std::string& prefix, std::string& number) {
    // Cuts at the first gap only. In "555 01 90" the number becomes "01 90", which the digit test
    // below refuses. The outputs are written even when the answer is false.
    const size_t gap = rest.find_first_of(" .");
    if (gap == std::string_view::npos)
        return false;
    prefix = std::string(rest.substr(0, gap));
    number = std::string(rest.substr(gap + 1));
    auto digits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    return digits(prefix) && digits(number);
}

// "(A) P-N", "(A) -" and the like, as the export writes a phone; also
// "(A) P N".
bool splitParenthesised(std::string_view text, std::string& area, std::string& prefix,
                        std::string& number) {
    const size_t close = text.find(')');
    if (close == std::string_view::npos)
        return false;
    // The caller has seen that text begins with "(", so close is at least 1 and the length cannot
    // wrap. "()" gives an empty area.
    area = std::string(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 1);
    // One blank is passed over, as in "(212) 555-0190". A second one would end up in the exchange
    // or leave it empty, and the text is refused.
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    const size_t dash = rest.find('-');
    // Nothing after the bracket is accepted: "(212)" gives an area code alone. Any other text
    // without a dash must be two groups of digits.
    if (dash == std::string_view::npos && !rest.empty() && !splitTwoGroups(rest, prefix, number))
        return false;
    if (dash != std::string_view::npos) {
        // Either side of the dash may be empty, so "(212) -" reads back as an area code without a
        // number.
        prefix = std::string(rest.substr(0, dash));
        number = std::string(rest.substr(dash + 1));
    }
    // A separator left inside a part means the text had more groups than the form allows, as in
    // "(212) 555-01-90".
    const char* const separators = "() -.";
    return area.find_first_of(separators) == std::string::npos &&
           prefix.find_first_of(separators) == std::string::npos &&
           number.find_first_of(separators) == std::string::npos;
}

// The number without the North American country code in front ("+1 ",
// "+1-", "1-", "1 ", "1."), when ten digits follow it. Another country code
// stays, and the text is then refused.
std::string_view withoutCountryCode(std::string_view text) {
    const bool plus = text.starts_with("+1");
    if (!plus && !text.starts_with("1"))
        return text;
    std::string_view rest = text.substr(plus ? 2 : 1);
    if (!rest.empty() && (rest.front() == ' ' || rest.front() == '-' || rest.front() == '.')) {
        rest.remove_prefix(1);
    } else if (!plus && !(rest.size() == 10 &&
                          rest.find_first_not_of("0123456789") == std::string_view::npos)) {
        return text;
    }
    // Counts digits across separators, so "1 (212) 555-0190" passes with its brackets. A result
    // with the code removed is therefore never empty, and splitPhoneText may look at its first
    // character.
    size_t digits = 0;
    for (char c : rest)
        digits += c >= '0' && c <= '9';
    return digits == 10 ? rest : text;
}

// Groups of digits as 3, 3 and 4, or all ten or seven digits together.
bool splitDigits(const std::vector<std::string>& groups, std::string& area, std::string& prefix,
                 std::string& number) {
    if (groups.size() == 3) {
        area = groups[0];
        prefix = groups[1];
        number = groups[2];
        return true;
    }
    if (groups.size() != 1)
        return false;
    const std::string& digits = groups[0];
    if (digits.size() == 10) {
        area = digits.substr(0, 3);
        prefix = digits.substr(3, 3);
        number = digits.substr(6);
        return true;
    }
    // Seven digits leave area as the caller cleared it: "5550190" becomes exchange 555 and line
    // number 0190.
    if (digits.size() == 7) {
        prefix = digits.substr(0, 3);
        number = digits.substr(3);
        return true;
    }
    return false;
}

} // namespace

bool splitPhoneText(std::string_view text, std::string& area, std::string& prefix,
                    std::string& number) {
    area.clear();
    prefix.clear();
    number.clear();
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // No phone is a valid answer, with all three parts empty. The return also keeps front() below
    // from being called on an empty text.
    if (text.empty())
        return true;
    // Must come before the test for a bracket, because "+1 (212) 555-0190" begins with one only
    // once the code is gone.
    text = withoutCountryCode(text);
    // The export's forms, read back exactly: "(A) P-N" and "P-N".
    if (text.front() == '(')
        return splitParenthesised(text, area, prefix, number);
    // Starts with one group, and each separator opens another, so doubled separators leave empty
    // groups: "212 - 555" gives "212", "", "" and "555".
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '-' || c == '.' || c == ' ' || c == '/') {
            parts.emplace_back();
        } else if (c >= '0' && c <= '9') {
            parts.back() += c;
        } else {
            return false;
        }
    }
    // Has to run before the empty groups are dropped: "555-" is an exchange without a line number,
    // and would otherwise be a single group of three digits and be refused.
    if (parts.size() == 2 && text.find('-') != std::string_view::npos) {
        prefix = parts[0];
        number = parts[1];
        return !prefix.empty();
    }
    std::erase_if(parts, [](const std::string& p) { return p.empty(); });
    return splitDigits(parts, area, prefix, number);
}

namespace csvimport {

namespace {

// The record field of each text field of the import, kEntryFieldCount for
// those that are not text fields of an entry.
TEntryField entryFieldOf(TImportField field) {
    // readColumn uses the result as an index into the values. The types and the whole phone texts
    // are dealt with before it asks, so a new text field needs a case here.
    switch (field) {
    case TImportField::Name:
        return kEntryName;
    case TImportField::Address1:
        return kEntryAddress1;
    case TImportField::Address2:
        return kEntryAddress2;
    case TImportField::City:
        return kEntryCity;
    case TImportField::State:
        return kEntryState;
    case TImportField::Zip:
        return kEntryZip;
    case TImportField::PhoneArea:
        return kEntryPhoneArea;
    case TImportField::PhonePrefix:
        return kEntryPhonePrefix;
    case TImportField::PhoneNumber:
        return kEntryPhoneNumber;
    case TImportField::FaxArea:
        return kEntryFaxArea;
    case TImportField::FaxPrefix:
        return kEntryFaxPrefix;
    case TImportField::FaxNumber:
        return kEntryFaxNumber;
    case TImportField::Contact:
        return kEntryContact;
    default:
        return kEntryFieldCount;
    }
}

size_t utf8Characters(const std::string& text) {
    size_t n = 0;
    // Counts each byte that is not a continuation byte (10xxxxxx): a two-byte "é" counts once.
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Passes over plain ASCII, eight bytes at a time.
const unsigned char* pastAscii(const unsigned char* p, const unsigned char* end) {
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        // The mask holds the top bit of each of the eight bytes, so a nonzero result means one of
        // them is not ASCII. The loop below then finds which.
        if (w & 0x8080808080808080ULL)
            break;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

// The message of a check of the editor, without its "Error:" line.
std::string withoutErrorLine(const std::string& message) {
    const std::string head = "Error:\n";
    return message.starts_with(head) ? message.substr(head.size()) : message;
}

void setText(TRowValues& v, TEntryField field, std::string text) {
    // Set for an empty text too, so overlay can clear a field of a record with an empty value.
    v.has[field] = true;
    v.text[field] = std::move(text);
}

// Whether every character is printable ASCII other than "*": such a text
// is stored as it stands.
bool plainText(const std::string& text) {
    for (char c : text) {
        // Bytes from 0x80 up fail either way: below 0x20 where char is signed, above 0x7E where it
        // is not.
        if (c < 0x20 || c > 0x7E || c == '*')
            return false;
    }
    return true;
}

std::string toWindows(const std::string& utf8) {
    return plainText(utf8) ? utf8 : utf8ToWindows(utf8);
}

// Checks a text against what its field can store; empty when it can.
std::string textProblem(TEntryField field, const std::string& utf8) {
    const bool plain = plainText(utf8);
    if (!plain && firstUnstorableCharacter(utf8, SIZE_MAX) >= 0)
        return withoutErrorLine(unstorableCharacterMessage(field));
    const int width = entryFieldWidth(field);
    // The width counts characters, not bytes: "Café" is 4 although UTF-8 takes 5 bytes. For plain
    // text the two are equal, which saves the count. A width of 0 or less sets no limit.
    if (width > 0 && (plain ? utf8.size() : utf8Characters(utf8)) > static_cast<size_t>(width)) {
        return std::string("the ") + entryFieldName(field) + " field \"" + utf8 +
               "\" is longer than " + std::to_string(width) + " characters";
    }
    return "";
}

// A phone or fax text of a row, given whole.
struct TWholePhones {
    // Index 0 is the phone and 1 the fax, as in the k of readWholePhone.
    bool given[2] = {false, false};
    std::string text[2];
};

// Reads one column's value into values; returns the reason it cannot be
// stored, empty when it can.
std::string readColumn(TImportField field, const std::string& value, TRowValues& v,
                       TWholePhones& phones) {
    switch (field) {
    case TImportField::None:
    case TImportField::Count:
        return "";
    case TImportField::BusinessType:
        // An empty value counts as given here; settleRowTypes takes that back later.
        v.hasType = true;
        v.businessType = toWindows(value);
        return "";
    case TImportField::MusicTypes: {
        std::string unknown;
        if (!parseMusicTypeNames(value, v.musicTypes, &unknown))
            return "unknown music type \"" + unknown + "\"";
        v.hasMusic = true;
        return "";
    }
    case TImportField::Phone:
    case TImportField::Fax: {
        const int k = field == TImportField::Phone ? 0 : 1;
        // Only kept for now: readWholePhone splits it once all columns are read, so the outcome
        // does not depend on the order of the columns.
        phones.given[k] = true;
        phones.text[k] = value;
        return "";
    }
    default:
        break;
    }
    const TEntryField entry = entryFieldOf(field);
    // The check reads the UTF-8 text, so it comes before the conversion for storage.
    if (std::string problem = textProblem(entry, value); !problem.empty())
        return problem;
    setText(v, entry, toWindows(value));
    return "";
}

// Splits a phone (k 0) or fax (k 1) text given whole into its parts. It
// wins over parts given in columns of their own when it is not empty.
std::string readWholePhone(const TWholePhones& phones, int k, TRowValues& v) {
    const TEntryField first = k == 0 ? kEntryPhoneArea : kEntryFaxArea;
    const std::string& phone = phones.text[k];
    // An empty whole text leaves the parts alone if an area code column was read. Without such a
    // column it goes on and stores three empty parts, so the phone counts as given and empty.
    if (!phones.given[k] || (phone.empty() && v.has[first]))
        return "";
    std::string parts[3];
    if (!phone.empty() && !splitPhoneText(phone, parts[0], parts[1], parts[2])) {
        return std::string("the ") + (k == 0 ? "phone" : "fax") + " number \"" + phone +
               "\" cannot be read as area code, exchange and line number";
    }
    for (int p = 0; p < 3; ++p) {
        // Relies on area code, exchange and line number following one another in TEntryField, for
        // the phone and for the fax.
        const TEntryField f = static_cast<TEntryField>(first + p);
        if (std::string problem = textProblem(f, parts[p]); !problem.empty())
            return problem;
        setText(v, f, parts[p]);
    }
    return "";
}

} // namespace

bool validUtf8(const std::string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        p = pastAscii(p, end);
        if (p == end)
            break;
        const unsigned char c = *p;
        // The top bits of the first byte tell the length: 0xC3 begins two bytes, 0xE2 three. A
        // continuation byte in this place gives 0 and is refused.
        size_t len = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
        // Refuses a sequence cut off by the end of the text, and so keeps the loop below inside
        // it.
        if (len == 0 || static_cast<size_t>(end - p) < len)
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        p += len;
    }
    return true;
}

// Stops at the first problem and returns it, with v filled only up to that column. Use v only when
// the reason is empty.
std::string readRow(const TCsvRow& row, const TImportMapping& mapping, TRowValues& v) {
    if (!row.error.empty())
        return row.error;
    TWholePhones phones;
    static const std::string kEmpty;
    for (size_t c = 0; c < mapping.fields.size(); ++c) {
        // A row shorter than the header reads as empty values for its missing columns. Fields
        // beyond the mapped columns are not looked at.
        const std::string& value = c < row.fields.size() ? row.fields[c] : kEmpty;
        if (std::string problem = readColumn(mapping.fields[c], value, v, phones); !problem.empty())
            return problem;
    }
    for (int k = 0; k < 2; ++k) {
        if (std::string problem = readWholePhone(phones, k, v); !problem.empty())
            return problem;
    }
    if (!v.has[kEntryName] || v.text[kEntryName].empty())
        return "no name";
    return "";
}

TRecordEntry entryOf(const rec* r) {
    TRecordEntry e;
    // The order must be that of TEntryField. The state's place holds "" because the record keeps a
    // number, which is turned into its abbreviation below.
    const char* texts[kEntryFieldCount] = {
        r->name,      r->address1,  r->address2,    r->city,        "",
        r->zip,       r->phoneArea, r->phonePrefix, r->phoneNumber, r->faxArea,
        r->faxPrefix, r->faxNumber, r->contact};
    for (int f = 0; f < kEntryFieldCount; ++f)
        e.text[f] = texts[f];
    // A number outside the table leaves the state empty and keeps the index within abbr; the
    // business type is treated the same way.
    if (r->state >= 0 && r->state < kNumStates)
        e.text[kEntryState] = abbr[r->state];
    if (r->businessType >= 0 && r->businessType < numBusinessTypes)
        e.businessType = businessTypes[r->businessType];
    e.musicTypes = r->musicTypes;
    return e;
}

void overlay(TRecordEntry& e, const TRowValues& v) {
    for (int f = 0; f < kEntryFieldCount; ++f) {
        // A field the row does not give keeps the entry's text, while one given as empty clears
        // it.
        if (v.has[f])
            e.text[f] = v.text[f];
    }
    if (v.hasType)
        e.businessType = v.businessType;
    if (v.hasMusic)
        e.musicTypes = v.musicTypes;
}

void overlay(TRecordEntry& e, TRowValues&& v) {
    for (int f = 0; f < kEntryFieldCount; ++f) {
        // Moves the texts out of v but leaves its flags, so maskOf still works on v afterwards.
        if (v.has[f])
            e.text[f] = std::move(v.text[f]);
    }
    if (v.hasType)
        e.businessType = std::move(v.businessType);
    if (v.hasMusic)
        e.musicTypes = v.musicTypes;
}

std::string entryProblem(const TRecordEntry& e, bool adding) {
    const TEntryCheck check = adding ? checkNewEntry(e) : checkChangedEntry(e);
    if (check == TEntryCheck::Ok)
        return "";
    std::string reason = withoutErrorLine(entryCheckMessage(check, adding));
    if (check == TEntryCheck::InvalidBusinessType && !e.businessType.empty())
        reason += " \"" + windowsToUtf8(e.businessType.c_str()) + "\"";
    // Replaces the editor's whole message, where the business type above only adds to it. Both
    // texts are in the Windows character set and go back to UTF-8 for the reason.
    if (check == TEntryCheck::InvalidState)
        reason = "invalid state abbreviation \"" + windowsToUtf8(e.text[kEntryState].data()) + "\"";
    return reason;
}

int matchBusinessType(const std::string& name) {
    // An exact name is looked for first, so types that differ only in case or a final "s" can each
    // be reached.
    for (int i = 0; i < numBusinessTypes; ++i) {
        if (name == businessTypes[i])
            return i;
    }
    auto folded = [](std::string_view text) {
        std::string f(text);
        for (char& c : f)
            c = windowsUpperCase(c);
        return f;
    };
    const std::string given = folded(name);
    // The length test keeps a lone "S" from being taken as the plural of an empty name.
    const bool plural = given.size() > 1 && given.back() == 'S';
    for (int i = 0; i < numBusinessTypes; ++i) {
        const std::string type = folded(businessTypes[i]);
        // Works in both directions: "bars" finds a type "Bar", and "bar" finds a type "Bars". If
        // several fit, the first in the table is taken.
        if (given == type || (plural && given.substr(0, given.size() - 1) == type) ||
            (type.size() > 1 && type.back() == 'S' && type.substr(0, type.size() - 1) == given)) {
            return i;
        }
    }
    return -1;
}

void settleRowTypes(TRowValues& v) {
    // Unlike a text field, an empty type does not clear anything: it counts as not given, so
    // overlay keeps the type the entry has. Music types follow the same rule.
    if (v.hasType && v.businessType.empty())
        v.hasType = false;
    if (v.hasMusic && v.musicTypes == 0)
        v.hasMusic = false;
    if (v.hasType) {
        const int type = matchBusinessType(v.businessType);
        // A name that matches nothing stays as written, so that entryProblem can quote it.
        if (type >= 0)
            v.businessType = businessTypes[type];
    }
}

std::string newEntryProblem(TRecordEntry& e, const TRowDefaults& defaults) {
    // The defaults only fill what the row lacks, and they are written into e itself, so the
    // caller's entry carries them afterwards.
    if (e.businessType.empty())
        e.businessType = defaults.businessType;
    if (e.musicTypes == 0)
        e.musicTypes = defaults.musicTypes;
    std::string problem = entryProblem(e, true);
    if (problem.empty())
        return problem;
    // Checked again because entryProblem returns a text and not the kind of problem. The advice is
    // added only where an option could have supplied the value.
    const TEntryCheck check = checkNewEntry(e);
    if (check == TEntryCheck::InvalidBusinessType && e.businessType.empty()) {
        problem += ": the row has none (give one " + defaults.typeOption + ")";
    } else if (check == TEntryCheck::NoMusicTypes) {
        problem += ": the row has none (give them " + defaults.musicOption + ")";
    }
    return problem;
}

uint32_t maskOf(const TRowValues& v) {
    uint32_t mask = 0;
    for (int f = 0; f < kEntryFieldCount; ++f)
        mask |= v.has[f] ? 1u << f : 0;
    return mask | (v.hasType ? kMaskType : 0) | (v.hasMusic ? kMaskMusic : 0);
}

void overlayRow(TRecordEntry& e, const TRecordEntry& row, uint32_t mask) {
    // Does what overlay does, but from an entry already built from the row, with the mask in place
    // of the flags.
    for (int f = 0; f < kEntryFieldCount; ++f) {
        if (mask & (1u << f))
            e.text[f] = row.text[f];
    }
    if (mask & kMaskType)
        e.businessType = row.businessType;
    if (mask & kMaskMusic)
        e.musicTypes = row.musicTypes;
}

// The rows after the header: one pass finds where every kStretch-th row
// begins, then stretches of rows are read on several threads.
constexpr size_t kStretch = 1024;

std::vector<TCsvRow> readRows(TCsvReader& reader, const std::string& text) {
    std::vector<std::pair<size_t, long>> starts;
    size_t count = 0;
    for (;; ++count) {
        // Noted before the row is skipped, so each start is the beginning of a row. With 2500 rows
        // these are rows 0, 1024 and 2048.
        if (count % kStretch == 0)
            starts.emplace_back(reader.offset(), reader.line());
        if (!reader.skip())
            break;
    }
    // The end of the text closes the last stretch, so there is at least one even without rows. If
    // the count is a multiple of 1024, the last stretch is simply empty.
    starts.emplace_back(reader.offset(), reader.line());
    const size_t stretches = starts.size() - 1;
    const size_t threads = count < 4 * kStretch ? 1 : machineThreads();
    std::vector<std::vector<TCsvRow>> parts(threads);
    onThreads(threads, [&](size_t t) {
        // Neighbouring threads share a boundary, so no row is lost or read twice: 5 stretches on 2
        // threads split into 0 to 2 and 2 to 5. The line number lets a part count on from its
        // place in the file.
        const auto& [from, line] = starts[stretches * t / threads];
        const size_t to = starts[stretches * (t + 1) / threads].first;
        TCsvReader part(text.data() + from, to - from, line);
        // A part begins in the middle of the file, so it is told the separator in use.
        part.setSeparator(reader.separator());
        for (TCsvRow row; part.next(row);)
            parts[t].push_back(std::move(row));
    });
    std::vector<TCsvRow> rows;
    rows.reserve(count);
    // Each thread filled only its own part, and the parts are joined in thread order, which is the
    // order of the file.
    for (std::vector<TCsvRow>& part : parts)
        std::move(part.begin(), part.end(), std::back_inserter(rows));
    return rows;
}

} // namespace csvimport
