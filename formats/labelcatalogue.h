// The sheets of mailing labels: twelve built in, from their published
// dimensions, and every sheet of rectangular labels in the label templates
// of the system (the XML files of the package glabels-data), read when the
// catalogue is first asked for. Lengths are points (1/72 in).
#pragma once

#include "base/failure.h"

#include <string>
#include <string_view>
#include <vector>

// Labels in a grid: nx across, ny down, the first one's top-left corner at
// (x0, y0) on the page, the next ones dx across and dy down from it.
struct TLabelGrid {
    int nx = 1;
    int ny = 1;
    double x0 = 0;
    double y0 = 0;
    double dx = 0;
    double dy = 0;
};

struct TLabelSheet {
    std::string brand; // "Avery"
    std::string part;  // "5160"
    std::string description;
    std::string paper; // "US Letter", "A4", or the template's paper name
    double pageWidth = 0;
    double pageHeight = 0;
    double labelWidth = 0;
    double labelHeight = 0;
    // Kept free of text inside each label's edge.
    double margin = 0;
    // The grids in the order their labels are filled, each row by row.
    std::vector<TLabelGrid> grids;
    // "built in", or the template file the sheet was read from.
    std::string source;
    // The part number of the sheet whose geometry this one shares, when it
    // was given as an equivalent; empty otherwise.
    std::string equivalentOf;

    // "Brand Part".
    std::string name() const;
    int labelsPerSheet() const;
};

// The least margin of a built-in sheet's labels: 1/16 in.
inline constexpr double kBuiltInLabelMargin = 72.0 / 16.0;

// The twelve built-in sheets: US Letter 5160, 5161, 5162, 5163, 5164, 5167
// and A4 L7160, L7161, L7162, L7163, L7173, 3422.
std::vector<TLabelSheet> builtInLabelSheets();

// Appends the sheets of rectangular labels that one template file's text
// holds (Template elements with Label-rectangle, Markup-margin and Layout;
// a template that is an equivalent of another takes that one's geometry,
// looked up among the sheets of the same brand in sheets and in this
// file). Other label shapes are skipped. Returns the number of sheets
// added, or -1 with the failure when the text is not a template file.
int readLabelTemplates(std::string_view xml, const std::string& source,
                       std::vector<TLabelSheet>& sheets, TFailure* failure = nullptr);

// The sheets of every template file in folder (its *.xml files but the
// paper sizes and categories, in name order). Unreadable files are skipped.
std::vector<TLabelSheet> readLabelTemplateFolder(const std::string& folder);

// The folder of the system's label templates, or empty when none is
// installed. TOURBOOK_LABEL_TEMPLATES, when set, names it instead.
std::string labelTemplateFolder();

// The built-in sheets, then those of the system's templates whose names
// the built-in ones do not already have; read once.
const std::vector<TLabelSheet>& labelCatalogue();

// The sheet named "Brand Part" (case does not matter) or by its part alone
// where no other sheet has that part; null with the failure otherwise
// ("No label sheet is named ..." or "... is the part of several sheets:
// ...").
const TLabelSheet* findLabelSheet(const std::vector<TLabelSheet>& sheets, std::string_view name,
                                  TFailure* failure = nullptr);
