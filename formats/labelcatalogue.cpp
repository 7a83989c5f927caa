// The label catalogue: the built-in sheets and the reader of the system's
// label template files.
#include "formats/labelcatalogue.h"

#include "base/textreader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <optional>
#include <utility>

namespace {

// Builds one list of rectangular label sheets from a compiled-in table and the XML template files
// of a folder, and finds a sheet in such a list by name. Template text goes through a scanner that
// hands out tags; readTemplates gathers the tags of one Template at a time and files the result
// when that element ends. Sheets that only name an equivalent get their geometry last, once the
// rest of their file is known. labelCatalogue does all this once and keeps the result, and
// findLabelSheet returns pointers into the list it was given, so that list must stay alive and
// unchanged while they are used.
constexpr double kInch = 72.0;
// Every length is kept in points, 72 to the inch, so 210 mm becomes 210 * 72 / 25.4, about 595.28.
constexpr double kMillimetre = 72.0 / 25.4;

// A template file is a few hundred kilobytes; anything far larger is not one.
constexpr size_t kTemplateFileLimit = 16u << 20;

// Folds byte by byte. The cast to unsigned char is needed because tolower is undefined for the
// negative values that bytes from 0x80 up have where char is signed.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The label size and the grid's corner and pitch come in the given unit and are turned into points
// here; the counts nx and ny stay as they are. For part 5160, a width of 2.625 in becomes 189
// points and a pitch of 2.75 in becomes 198.
TLabelSheet builtIn(const char* part, const char* description, bool a4, double unit, double width,
                    double height, TLabelGrid grid) {
    TLabelSheet sheet;
    sheet.brand = "Avery";
    sheet.part = part;
    sheet.description = description;
    sheet.paper = a4 ? "A4" : "US Letter";
    sheet.pageWidth = a4 ? 210 * kMillimetre : 8.5 * kInch;
    sheet.pageHeight = a4 ? 297 * kMillimetre : 11 * kInch;
    sheet.labelWidth = width * unit;
    sheet.labelHeight = height * unit;
    // Not multiplied by unit, so the constant has to be in points already.
    sheet.margin = kBuiltInLabelMargin;
    grid.x0 *= unit;
    grid.y0 *= unit;
    grid.dx *= unit;
    grid.dy *= unit;
    sheet.grids.push_back(grid);
    // findLabelSheet compares against this exact text to tell built-in sheets from read ones;
    // change both together.
    sheet.source = "built in";
    return sheet;
}

// ---- A small reader of the template files' XML: elements and their
// attributes; text between elements, comments, declarations and processing
// instructions are passed over.

struct TXmlTag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool closing = false;     // </name>
    bool selfClosing = false; // <name ... />

    // The pointer leads into this tag and is good only as long as the tag lives. Null means the
    // attribute is absent, which differs from present but empty; of duplicates the first one
    // counts.
    const std::string* attribute(std::string_view key) const {
        for (const auto& [k, v] : attributes) {
            if (k == key)
                return &v;
        }
        return nullptr;
    }
};

// Writes one code point in one to four bytes: 0xE9 takes the second branch and gives C3 A9. A
// value of 0x110000 or more is beyond Unicode and adds nothing.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Makes a single pass, so decoded text is not decoded again: "&amp;lt;" gives "&lt;", not "<". An
// ampersand with no semicolon after it is kept as it stands.
std::string decodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const size_t end = text.find(';', i);
        if (end == std::string_view::npos) {
            out += text[i];
            continue;
        }
        const std::string_view entity = text.substr(i + 1, end - i - 1);
        if (entity == "amp") {
            out += '&';
        } else if (entity == "lt") {
            out += '<';
        } else if (entity == "gt") {
            out += '>';
        } else if (entity == "quot") {
            out += '"';
        } else if (entity == "apos") {
            out += '\'';
        } else if (entity.size() > 1 && entity[0] == '#') {
            // Decimal and hexadecimal references both end as UTF-8: "&#233;" and "&#xE9;" each
            // give C3 A9. The hexadecimal digits start one character later, after the x.
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const std::string digits(entity.substr(hex ? 2 : 1));
            appendUtf8(out, std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10));
        } else {
            // An unknown entity is copied unchanged, from its ampersand to its semicolon, so no
            // text is lost.
            out.append(text.substr(i, end - i + 1));
            i = end;
            continue;
        }
        // Stops on the semicolon; the loop's own increment then steps over it.
        i = end;
    }
    return out;
}

// Holds only a view, so the text must outlive the scanner. The position moves forward only and
// rests just after the last tag between calls. Nesting is not checked and closing tags are not
// matched with opening ones; that is left to the caller.
class TXmlScanner {
  public:
    explicit TXmlScanner(std::string_view text) : text_(text) {}

    // The next tag; nullopt at the end. failed() tells whether the text
    // ended inside a tag.
    std::optional<TXmlTag> next() {
        for (;;) {
            const size_t open = text_.find('<', at_);
            if (open == std::string_view::npos)
                return std::nullopt;
            at_ = open + 1;
            // Must come before the test for '!' below, which would also match a comment but end it
            // at the first '>', so that a tag inside the comment would be read as a real one.
            if (text_.substr(at_, 3) == "!--") {
                if (!skipPast("-->"))
                    return std::nullopt;
                continue;
            }
            if (at_ < text_.size() && (text_[at_] == '?' || text_[at_] == '!')) {
                if (!skipPast(">"))
                    return std::nullopt;
                continue;
            }
            return readTag();
        }
    }

    // Worth asking once next() has returned nullopt, since a clean end of the text returns the
    // same.
    bool failed() const { return failed_; }

  private:
    bool skipPast(std::string_view end) {
        const size_t found = text_.find(end, at_);
        if (found == std::string_view::npos) {
            failed_ = true;
            return false;
        }
        at_ = found + end.size();
        return true;
    }

    // Bytes from 0x80 up count as name characters, so a name with UTF-8 letters is read whole.
    static bool nameCharacter(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
               c == '.' || (static_cast<unsigned char>(c) & 0x80);
    }

    void skipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }

    std::string readName() {
        const size_t start = at_;
        while (at_ < text_.size() && nameCharacter(text_[at_]))
            ++at_;
        return std::string(text_.substr(start, at_ - start));
    }

    // Starts just after the '<'. A tag is returned only from inside the loop, on '>' or "/>"; each
    // break leads to the failure at the bottom, so a malformed tag, such as one with an unquoted
    // value, is reported like a text that ends too early.
    std::optional<TXmlTag> readTag() {
        TXmlTag tag;
        if (at_ < text_.size() && text_[at_] == '/') {
            tag.closing = true;
            ++at_;
        }
        tag.name = readName();
        for (;;) {
            skipSpace();
            if (at_ >= text_.size())
                break;
            const char c = text_[at_];
            if (c == '>') {
                ++at_;
                return tag;
            }
            // A '/' that is not followed by '>' falls through, gives an empty attribute name and
            // so ends in failure.
            if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '>') {
                at_ += 2;
                tag.selfClosing = true;
                return tag;
            }
            std::string key = readName();
            skipSpace();
            // An attribute must have a name and a value. Refusing an empty name also keeps the
            // loop from standing still on a character that readName does not take.
            if (key.empty() || at_ >= text_.size() || text_[at_] != '=')
                break;
            ++at_;
            skipSpace();
            if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\''))
                break;
            // The value runs to the next quote of the same kind, so it may hold the other kind,
            // and also '<' or '>', without ending the tag.
            const char quote = text_[at_++];
            const size_t end = text_.find(quote, at_);
            if (end == std::string_view::npos)
                break;
            tag.attributes.emplace_back(std::move(key),
                                        decodeEntities(text_.substr(at_, end - at_)));
            at_ = end + 1;
        }
        failed_ = true;
        // Moving to the end makes any later call of next() find nothing, instead of resuming in
        // the middle of the broken tag.
        at_ = text_.size();
        return std::nullopt;
    }

    std::string_view text_;
    size_t at_ = 0;
    bool failed_ = false;
};

// A length of a template: a number with its unit (pt, in, mm, cm, pc); a
// bare number is points.
std::optional<double> parseLength(const std::string* text) {
    // Null stands for a missing attribute, so callers can pass the result of attribute() straight
    // in.
    if (!text)
        return std::nullopt;
    const char* start = text->c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start)
        return std::nullopt;
    // What strtod left unread is the unit. Only spaces after it are trimmed, so it must follow the
    // number directly: "1.5in" gives 108 points, while "1.5 in" leaves " in" and is refused.
    std::string unit(end);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back())))
        unit.pop_back();
    if (unit.empty() || unit == "pt")
        return value;
    if (unit == "in")
        return value * kInch;
    if (unit == "mm")
        return value * kMillimetre;
    if (unit == "cm")
        return value * 10 * kMillimetre;
    if (unit == "pc")
        return value * 12;
    return std::nullopt;
}

struct TPaper {
    std::string name;
    double width;
    double height;
};

using TPapers = std::map<std::string, TPaper>;

// The keys are the ids that a Template's size attribute is looked up by, with case as written
// here; the name inside is the one put on the sheet.
TPapers standardPapers() {
    TPapers papers;
    auto add = [&papers](const char* id, const char* name, double w, double h) {
        papers[id] = TPaper{name, w, h};
    };
    add("US-Letter", "US Letter", 8.5 * kInch, 11 * kInch);
    add("US-Legal", "US Legal", 8.5 * kInch, 14 * kInch);
    add("US-Executive", "US Executive", 7.25 * kInch, 10.5 * kInch);
    add("A3", "A3", 297 * kMillimetre, 420 * kMillimetre);
    add("A4", "A4", 210 * kMillimetre, 297 * kMillimetre);
    add("A5", "A5", 148 * kMillimetre, 210 * kMillimetre);
    add("A6", "A6", 105 * kMillimetre, 148 * kMillimetre);
    add("B4", "B4", 250 * kMillimetre, 353 * kMillimetre);
    add("SRA3", "SRA3", 320 * kMillimetre, 450 * kMillimetre);
    return papers;
}

// The paper sizes file of a templates folder: Paper-size elements.
void readPapers(std::string_view xml, TPapers& papers) {
    TXmlScanner scanner(xml);
    while (auto tag = scanner.next()) {
        if (tag->closing || tag->name != "Paper-size")
            continue;
        const std::string* id = tag->attribute("id");
        // "_name" wins over "name" when an element has both, as "_description" does in
        // startTemplate.
        const std::string* name = tag->attribute("_name");
        if (!name)
            name = tag->attribute("name");
        const auto width = parseLength(tag->attribute("width"));
        const auto height = parseLength(tag->attribute("height"));
        if (id && width && height)
            papers[*id] = TPaper{name ? *name : *id, *width, *height};
    }
}

// One Template element as read: its sheet, or the equivalent it names.
struct TReadTemplate {
    TLabelSheet sheet;
    bool rectangle = false;           // has a Label-rectangle
    bool otherShape = false;          // has a label of another shape
    std::vector<std::string> aliases; // "brand\npart" of Alias elements
};

// Brand and part are compared without regard to case, for equivalents as well as for the built-in
// sheets in labelCatalogue.
bool sameSheet(const TLabelSheet& sheet, std::string_view brand, std::string_view part) {
    return lowerCase(sheet.brand) == lowerCase(brand) && lowerCase(sheet.part) == lowerCase(part);
}

const TLabelSheet* findGeometry(const std::vector<TLabelSheet>& sheets,
                                const std::vector<TLabelSheet>& added, std::string_view brand,
                                std::string_view part) {
    // The sheets of the file being read come first, so they win over one of the same name from an
    // earlier file. The pointer leads into one of the two vectors and is lost when that vector
    // grows.
    for (const auto* list : {&added, &sheets}) {
        for (const TLabelSheet& sheet : *list) {
            if (sameSheet(sheet, brand, part))
                return &sheet;
        }
    }
    return nullptr;
}

// Clears read even when it returns false, so nothing of the previous Template carries over. True
// needs a brand, a part, and either an equivalent or a page size that can be worked out.
bool startTemplate(const TXmlTag& tag, const TPapers& papers, TReadTemplate& read) {
    read = TReadTemplate{};
    TLabelSheet& sheet = read.sheet;
    const std::string* brand = tag.attribute("brand");
    const std::string* part = tag.attribute("part");
    if (!brand || !part)
        return false;
    sheet.brand = *brand;
    sheet.part = *part;
    const std::string* description = tag.attribute("_description");
    if (!description)
        description = tag.attribute("description");
    if (description)
        sheet.description = *description;
    // Tested before the size, because an equivalent takes its page and labels from another sheet
    // and needs no size of its own.
    if (const std::string* equiv = tag.attribute("equiv")) {
        sheet.equivalentOf = *equiv;
        return true;
    }
    const std::string* size = tag.attribute("size");
    if (!size)
        return false;
    if (*size == "Other") {
        const auto width = parseLength(tag.attribute("width"));
        const auto height = parseLength(tag.attribute("height"));
        if (!width || !height)
            return false;
        sheet.paper = "Other";
        sheet.pageWidth = *width;
        sheet.pageHeight = *height;
        return true;
    }
    // Only ids in papers are known, so a folder's own paper sizes have to be read before its
    // templates.
    const auto paper = papers.find(*size);
    if (paper == papers.end())
        return false;
    sheet.paper = paper->second.name;
    sheet.pageWidth = paper->second.width;
    sheet.pageHeight = paper->second.height;
    return true;
}

// Reads one Template's inner element.
void readTemplatePart(const TXmlTag& tag, TReadTemplate& read) {
    TLabelSheet& sheet = read.sheet;
    if (tag.name == "Label-rectangle") {
        read.rectangle = true;
        const auto width = parseLength(tag.attribute("width"));
        const auto height = parseLength(tag.attribute("height"));
        if (width && height) {
            sheet.labelWidth = *width;
            sheet.labelHeight = *height;
        }
    } else if (tag.name.starts_with("Label-")) {
        // Reached only for names other than Label-rectangle, which the branch above has taken. The
        // mark makes fileTemplate drop the whole sheet, even if it has a rectangle too.
        read.otherShape = true;
    } else if (tag.name == "Markup-margin") {
        if (const auto size = parseLength(tag.attribute("size")))
            sheet.margin = std::max(sheet.margin, *size);
    } else if (tag.name == "Layout") {
        // Each Layout adds a grid, so one sheet can have several. Missing counts are 1 and missing
        // lengths 0; a count that is not a number becomes 0 through atoi, and the grid is then
        // dropped below.
        TLabelGrid grid;
        const std::string* nx = tag.attribute("nx");
        const std::string* ny = tag.attribute("ny");
        grid.nx = nx ? std::atoi(nx->c_str()) : 1;
        grid.ny = ny ? std::atoi(ny->c_str()) : 1;
        grid.x0 = parseLength(tag.attribute("x0")).value_or(0);
        grid.y0 = parseLength(tag.attribute("y0")).value_or(0);
        grid.dx = parseLength(tag.attribute("dx")).value_or(0);
        grid.dy = parseLength(tag.attribute("dy")).value_or(0);
        if (grid.nx > 0 && grid.ny > 0)
            sheet.grids.push_back(grid);
    } else if (tag.name == "Alias") {
        const std::string* brand = tag.attribute("brand");
        const std::string* part = tag.attribute("part");
        if (brand && part)
            read.aliases.push_back(*brand + "\n" + *part);
    }
}

// Files a Template that has been read whole: a sheet of rectangular labels
// (and those of its Alias elements) into added, an equivalent into
// equivalents; anything else is passed over.
void fileTemplate(TReadTemplate& read, const std::string& source, std::vector<TLabelSheet>& added,
                  std::vector<TLabelSheet>& equivalents) {
    TLabelSheet& sheet = read.sheet;
    sheet.source = source;
    // Goes ahead of the geometry checks, which an equivalent would fail, having no labels or grids
    // of its own yet.
    if (!sheet.equivalentOf.empty()) {
        equivalents.push_back(sheet);
        return;
    }
    if (!read.rectangle || read.otherShape || sheet.labelWidth <= 0 || sheet.labelHeight <= 0 ||
        sheet.grids.empty()) {
        return;
    }
    added.push_back(sheet);
    // Each alias becomes a full sheet of its own, so it can be found by its own brand and part.
    // The text is cut at the first newline, the separator that readTemplatePart put in.
    for (const std::string& alias : read.aliases) {
        TLabelSheet copy = sheet;
        const size_t cut = alias.find('\n');
        copy.brand = alias.substr(0, cut);
        copy.part = alias.substr(cut + 1);
        copy.equivalentOf = sheet.part;
        added.push_back(std::move(copy));
    }
}

// An equivalent takes the geometry of its sheet and keeps its own name;
// one whose sheet is not a sheet of rectangular labels is left out.
void resolveEquivalents(const std::vector<TLabelSheet>& equivalents,
                        const std::vector<TLabelSheet>& sheets, std::vector<TLabelSheet>& added) {
    // Resolved sheets join added as the loop goes, so an equivalent may name another that stands
    // before it in the file, but not one that stands after it. The base is looked up under the
    // equivalent's own brand.
    for (const TLabelSheet& equivalent : equivalents) {
        const TLabelSheet* base =
            findGeometry(sheets, added, equivalent.brand, equivalent.equivalentOf);
        if (!base)
            continue;
        // Has to be a copy: base may point into added, and the push_back below can move that
        // vector's elements.
        TLabelSheet sheet = *base;
        sheet.brand = equivalent.brand;
        sheet.part = equivalent.part;
        sheet.equivalentOf = base->part;
        if (!equivalent.description.empty())
            sheet.description = equivalent.description;
        sheet.source = equivalent.source;
        added.push_back(std::move(sheet));
    }
}

// Returns how many sheets were added, aliases and resolved equivalents included, or -1 on failure.
// Results gather in added and reach sheets only at the end, so a file that is cut short adds
// nothing, not even the templates read before the cut.
int readTemplates(std::string_view xml, const std::string& source, const TPapers& papers,
                  std::vector<TLabelSheet>& sheets, TFailure* failure) {
    TXmlScanner scanner(xml);
    bool sawRoot = false;
    std::vector<TLabelSheet> added;
    std::vector<TLabelSheet> equivalents;
    TReadTemplate read;
    // inTemplate tells whether the scan is between a Template's opening and closing tags, usable
    // whether startTemplate accepted it. The parts of an unusable one are still read, but never
    // filed.
    bool inTemplate = false;
    bool usable = false;
    while (auto tag = scanner.next()) {
        if (tag->name == "Glabels-templates") {
            sawRoot = true;
        } else if (tag->name == "Template" && !tag->closing) {
            usable = startTemplate(*tag, papers, read);
            inTemplate = !tag->selfClosing;
            // A self-closing Template gets no closing tag, so it has to be filed here. In practice
            // this serves equivalents, as a sheet without inner elements has no rectangle and is
            // dropped.
            if (tag->selfClosing && usable)
                fileTemplate(read, source, added, equivalents);
        } else if (tag->name == "Template") {
            if (inTemplate && usable)
                fileTemplate(read, source, added, equivalents);
            inTemplate = false;
        } else if (inTemplate && !tag->closing) {
            readTemplatePart(*tag, read);
        }
    }
    if (scanner.failed() || !sawRoot) {
        TFailure f;
        f.kind = TFailureKind::NotUnderstood;
        f.path = source;
        f.step = "read the label templates of";
        f.detail = sawRoot ? "the XML is cut short" : "it holds no Glabels-templates element";
        fail(failure, f);
        return -1;
    }
    // Waits until the whole file is read, so that an equivalent can name a sheet defined further
    // down.
    resolveEquivalents(equivalents, sheets, added);
    const int count = static_cast<int>(added.size());
    for (TLabelSheet& sheet : added)
        sheets.push_back(std::move(sheet));
    return count;
}

} // namespace

std::string TLabelSheet::name() const {
    return brand + " " + part;
}

// Adds up the grids: one of 3 by 10 gives 30, and a sheet with grids of 2 by 5 and 1 by 4 has 14.
int TLabelSheet::labelsPerSheet() const {
    int count = 0;
    for (const TLabelGrid& grid : grids)
        count += grid.nx * grid.ny;
    return count;
}

std::vector<TLabelSheet> builtInLabelSheets() {
    // The published dimensions: label size, the first label's corner (side
    // and top margins of the sheet) and the pitch across and down.
    const double in = kInch;
    const double mm = kMillimetre;
    // The braces give nx, ny, x0, y0, dx, dy. The numbers can be checked against the page: for
    // 5160, 0.1875 + 2 * 2.75 + 2.625 is 8.3125, which leaves the same 0.1875 at the right edge of
    // 8.5 inches.
    return {
        builtIn("5160", "Address Labels", false, in, 2.625, 1, {3, 10, 0.1875, 0.5, 2.75, 1}),
        builtIn("5161", "Address Labels", false, in, 4, 1, {2, 10, 0.15625, 0.5, 4.1875, 1}),
        builtIn("5162", "Address Labels", false, in, 4, 4.0 / 3,
                {2, 7, 0.15625, 0.8333, 4.1875, 4.0 / 3}),
        builtIn("5163", "Shipping Labels", false, in, 4, 2, {2, 5, 0.15625, 0.5, 4.1875, 2}),
        builtIn("5164", "Shipping Labels", false, in, 4, 10.0 / 3,
                {2, 3, 0.15625, 0.5, 4.1875, 10.0 / 3}),
        builtIn("5167", "Return Address Labels", false, in, 1.75, 0.5,
                {4, 20, 0.28125, 0.5, 2.0625, 0.5}),
        builtIn("L7160", "Address Labels", true, mm, 63.5, 38.1, {3, 7, 7.25, 15.15, 66.04, 38.1}),
        builtIn("L7161", "Address Labels", true, mm, 63.5, 46.6, {3, 6, 7.25, 8.95, 66.04, 46.6}),
        builtIn("L7162", "Address Labels", true, mm, 99.1, 33.9, {2, 8, 4.65, 12.95, 101.6, 33.9}),
        builtIn("L7163", "Address Labels", true, mm, 99.1, 38.1, {2, 7, 4.65, 15.15, 101.6, 38.1}),
        builtIn("L7173", "Shipping Labels", true, mm, 99.1, 57, {2, 5, 4.65, 6, 101.6, 57}),
        builtIn("3422", "Multipurpose Labels", true, mm, 70, 35, {3, 8, 0, 8.5, 70, 35}),
    };
}

int readLabelTemplates(std::string_view xml, const std::string& source,
                       std::vector<TLabelSheet>& sheets, TFailure* failure) {
    // Only the standard papers are known here; a template with a size that is defined in a
    // folder's paper-sizes.xml is passed over.
    return readTemplates(xml, source, standardPapers(), sheets, failure);
}

std::vector<TLabelSheet> readLabelTemplateFolder(const std::string& folder) {
    std::vector<std::string> files;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.ends_with(".xml"))
                files.push_back(name);
        }
        ::closedir(dir);
    }
    // readdir gives no fixed order. Sorting keeps the result the same from run to run, which
    // matters because equivalents can refer to sheets of earlier files and lookups take the first
    // match.
    std::sort(files.begin(), files.end());
    TPapers papers = standardPapers();
    std::string text;
    // Sizes from this file replace standard ones with the same id; without the file the standard
    // ones are used alone.
    if (readWholeFile((folder + "/paper-sizes.xml").c_str(), kTemplateFileLimit, text))
        readPapers(text, papers);
    std::vector<TLabelSheet> sheets;
    for (const std::string& name : files) {
        if (name == "paper-sizes.xml" || name == "categories.xml" || name == "vendors.xml")
            continue;
        const std::string path = folder + "/" + name;
        // The result is ignored, so a file that cannot be understood costs only its own sheets and
        // the others still load.
        if (readWholeFile(path.c_str(), kTemplateFileLimit, text))
            readTemplates(text, path, papers, sheets, nullptr);
    }
    return sheets;
}

std::string labelTemplateFolder() {
    // The variable is taken without a look at the folder, so once it is set the places below are
    // not tried, even if it names nothing that can be opened.
    if (const char* folder = std::getenv("TOURBOOK_LABEL_TEMPLATES"))
        return folder;
    for (const char* folder : {"/usr/share/libglabels-3.0/templates",
                               "/usr/share/glabels-qt/templates", "/usr/share/glabels/templates"}) {
        if (DIR* dir = ::opendir(folder)) {
            ::closedir(dir);
            return folder;
        }
    }
    return {};
}

const std::vector<TLabelSheet>& labelCatalogue() {
    // Built on the first call, by one thread even if several arrive together, and never changed
    // afterwards. Pointers into it stay good, but a later change to the folder or the environment
    // variable is not seen.
    static const std::vector<TLabelSheet> catalogue = [] {
        std::vector<TLabelSheet> sheets = builtInLabelSheets();
        // Taken before the loop, as sheets grows in it. Read sheets are compared with the built-in
        // ones only, which win; two template files that give the same name both keep their sheet.
        const size_t builtInCount = sheets.size();
        const std::string folder = labelTemplateFolder();
        if (folder.empty())
            return sheets;
        for (TLabelSheet& sheet : readLabelTemplateFolder(folder)) {
            const bool known = std::any_of(
                sheets.begin(), sheets.begin() + static_cast<long>(builtInCount),
                [&sheet](const TLabelSheet& b) { return sameSheet(b, sheet.brand, sheet.part); });
            if (!known)
                sheets.push_back(std::move(sheet));
        }
        return sheets;
    }();
    return catalogue;
}

const TLabelSheet* findLabelSheet(const std::vector<TLabelSheet>& sheets, std::string_view name,
                                  TFailure* failure) {
    // The full name, brand and part, is tried first and its first match wins. Only then is the
    // text taken as a bare part, which must lead to a single sheet: "avery 5160" matches at once,
    // "5160" goes through the second search.
    const std::string wanted = lowerCase(name);
    for (const TLabelSheet& sheet : sheets) {
        if (lowerCase(sheet.name()) == wanted)
            return &sheet;
    }
    std::vector<const TLabelSheet*> byPart;
    for (const TLabelSheet& sheet : sheets) {
        if (lowerCase(sheet.part) == wanted)
            byPart.push_back(&sheet);
    }
    // A part that several brands share is still the built-in sheet's when
    // exactly one built-in sheet has it: the common part numbers stay
    // enough when the system's templates are installed.
    if (byPart.size() > 1) {
        std::vector<const TLabelSheet*> builtIns;
        for (const TLabelSheet* sheet : byPart) {
            if (sheet->source == "built in")
                builtIns.push_back(sheet);
        }
        if (builtIns.size() == 1)
            return builtIns.front();
    }
    if (byPart.size() == 1)
        return byPart.front();
    TFailure f;
    f.kind = TFailureKind::NotUnderstood;
    // No match and several matches get different messages; the second lists the full names, any of
    // which can be typed back to choose that sheet.
    if (byPart.empty()) {
        f.message = "No label sheet is named \"" + std::string(name) + "\".";
    } else {
        f.message = "\"" + std::string(name) + "\" is the part of several sheets:";
        for (size_t i = 0; i < byPart.size(); ++i)
            f.message += (i ? ", " : " ") + byPart[i]->name();
        f.message += "; give the brand too.";
    }
    fail(failure, f);
    return nullptr;
}
