// The finder of likely duplicates on small planted databases: each kind of
// link found, the near misses left alone, groups joined through chains of
// different links and sorted strongest first; the folding of names; the
// dismissed groups and their file; the CSV of the groups.
#include "datastore/dismissedduplicates.h"
#include "datastore/duplicatefinder.h"
#include "datastore/record.h"
#include "datastore/recordedit.h"
#include "formats/duplicatescsv.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One record: fields not given are empty; state 1 is "A1"; phones as
// "615-555-0101".
struct TRow {
    // The tables below fill rows with designated initializers, which C++20 accepts only in
    // declaration order, so a new or moved field has to keep the order the rows use.
    std::string name{};
    std::string city = "Springfield";
    int state = 1;
    std::string address{};
    std::string zip{};
    std::string phone{};
    std::string fax{};
};

// Gives the three phone fields of a database line, each closed by its star: "615-555-0101" becomes
// "615*555*0101*" and an empty phone "***". A leading hyphen leaves the area code empty:
// "-555-0103" becomes "*555*0103*".
std::string phoneParts(const std::string& phone) {
    if (phone.empty())
        return "***";
    std::string parts = phone;
    for (char& c : parts) {
        if (c == '-')
            c = '*';
    }
    return parts + "*";
}

// The fields are positional, so the empty ones must still have their stars: the double star after
// the address is the empty second address line, and the star before the closing 1 ends an empty
// contact. Leaving one out would shift the fields after it.
std::string lineOf(const TRow& r) {
    return "1*" + r.name + "*" + r.address + "**" + r.city + "*" + std::to_string(r.state) + "*" +
           r.zip + "*" + phoneParts(r.phone) + phoneParts(r.fax) + "*1*";
}

void load(const TDataDir& data, const std::vector<TRow>& rows) {
    std::vector<std::string> lines;
    for (const TRow& r : rows)
        lines.push_back(lineOf(r));
    data.writeDatabase(lines);
    data.load();
}

// "same phone; same name: A | B" for each group, in order.
std::vector<std::string> describe(const std::vector<TDuplicateGroup>& groups) {
    std::vector<std::string> out;
    for (const TDuplicateGroup& g : groups) {
        std::string text = duplicateReasonText(g.reasons) + ":";
        for (size_t i = 0; i < g.records.size(); ++i)
            text += std::string(i ? " | " : " ") + g.records[i]->name;
        out.push_back(text);
    }
    return out;
}

// The expected groups are in the form describe() gives; an empty list means that the rows must
// form no group at all.
struct TPlanted {
    const char* name;
    std::vector<TRow> rows;
    std::vector<std::string> groups;
};

} // namespace

TEST(DuplicateFinder, PlantedCasesAreFoundAndNearMissesLeftAlone) {
    // In the chain case Alpha and Beta share a phone, Beta and Gamma Hall share 9 Elm St with ZIP
    // 12345, and Gamma Halls is one letter from Gamma Hall, so Alpha and Gamma Halls share a group
    // without a link of their own. Among the near misses, Moon and Mile are three letters apart,
    // one more than the two still accepted in the Golden Harbor case, while Studio 54 and 55
    // differ by one character only, but that one is a digit. Café sorts ahead of Smith though
    // planted after it, as groups of equal strength go by name.
    const TPlanted cases[] = {
        {"same phone in two cities",
         {{.name = "Alpha Club", .phone = "615-555-0101"},
          {.name = "Beta Lounge", .city = "Memphis", .phone = "615-555-0101"}},
         {"same phone: Alpha Club | Beta Lounge"}},
        {"one's fax is the other's phone",
         {{.name = "Alpha Club", .fax = "615-555-0102"},
          {.name = "Beta Lounge", .city = "Memphis", .phone = "615-555-0102"}},
         {"same phone: Alpha Club | Beta Lounge"}},
        {"a phone without its area code links nothing",
         {{.name = "Alpha Club", .phone = "-555-0103"},
          {.name = "Beta Lounge", .phone = "-555-0103"}},
         {}},
        {"the same fax alone links nothing",
         {{.name = "Alpha Club", .fax = "615-555-0104"},
          {.name = "Beta Lounge", .fax = "615-555-0104"}},
         {}},
        {"article, case, punctuation, blanks and suffix",
         {{.name = "Blue Note, The"},
          {.name = "BLUE NOTE INC.", .city = " springfield "},
          {.name = "The Blue-Note"}},
         {"same name: Blue Note, The | BLUE NOTE INC. | The Blue-Note"}},
        {"ampersand and accented capitals",
         {{.name = "Smith & Jones"},
          {.name = "smith and jones"},
          {.name = "Caf\xE9 Noir"},
          {.name = "CAF\xC9 NOIR"}},
         {"same name: Caf\xE9 Noir | CAF\xC9 NOIR", "same name: Smith & Jones | smith and jones"}},
        {"the same name in another city or state",
         {{.name = "Blue Note"},
          {.name = "Blue Note", .city = "Memphis"},
          {.name = "Blue Note", .state = 2}},
         {}},
        {"a typo, a letter left out, two letters swapped",
         {{.name = "Velvet Lantern"},
          {.name = "Velvet Lanturn"},
          {.name = "Velvet Lanter"},
          {.name = "Vlevet Lantern"}},
         {"similar name: Velvet Lantern | Velvet Lanturn | Velvet Lanter | Vlevet Lantern"}},
        {"two letters apart in a long name",
         {{.name = "Golden Harbor Room"}, {.name = "Golden Harbr Rom"}},
         {"similar name: Golden Harbor Room | Golden Harbr Rom"}},
        {"the same words in another order",
         {{.name = "Lucky Star Tavern"}, {.name = "Tavern, Lucky Star"}},
         {"similar name: Lucky Star Tavern | Tavern, Lucky Star"}},
        {"three letters apart, other digits, or in another city",
         {{.name = "Silver Moon"},
          {.name = "Silver Mile"},
          {.name = "Studio 54"},
          {.name = "Studio 55"},
          {.name = "Velvet Lanturn", .city = "Memphis"},
          {.name = "Velvet Lantern"}},
         {}},
        {"the same address and ZIP code",
         {{.name = "Alpha Club", .address = "100 Main St.", .zip = "12345"},
          {.name = "Beta Lounge", .address = "100 main st", .zip = "12345-6789"}},
         {"same address: Alpha Club | Beta Lounge"}},
        {"two clubs on the same street with other ZIP codes",
         {{.name = "Alpha Club", .address = "100 Main St", .zip = "12345"},
          {.name = "Beta Lounge", .address = "100 Main St", .zip = "12346"}},
         {}},
        {"a chain of different links is one group",
         {{.name = "Alpha Club", .phone = "615-555-0105"},
          {.name = "Beta Lounge", .address = "9 Elm St", .zip = "12345", .phone = "615-555-0105"},
          {.name = "Gamma Hall", .address = "9 Elm St", .zip = "12345"},
          {.name = "Gamma Halls"}},
         {"same phone; same address; similar name: Alpha Club | Beta Lounge | Gamma Hall | "
          "Gamma Halls"}},
        {"strongest first, then by name",
         {{.name = "Zed Room"},
          {.name = "Zed Rooms"},
          {.name = "Mid Bar", .address = "1 Oak St", .zip = "54321"},
          {.name = "Other Bar", .address = "1 Oak St", .zip = "54321"},
          {.name = "Yak Club"},
          {.name = "Yak Club, The"},
          {.name = "Ace Club", .phone = "615-555-0106"},
          {.name = "Ace Hall", .phone = "615-555-0106"}},
         {"same phone: Ace Club | Ace Hall", "same name: Yak Club | Yak Club, The",
          "same address: Mid Bar | Other Bar", "similar name: Zed Room | Zed Rooms"}},
    };
    for (const TPlanted& c : cases) {
        SCOPED_TRACE(c.name);
        // A new data folder for each case, so that the rows of one case cannot link with those of
        // another.
        TDataDir data;
        load(data, c.rows);
        EXPECT_EQ(describe(findDuplicateGroups()), c.groups);
    }
}

TEST(DuplicateFinder, NamesFoldAsTheFinderComparesThem) {
    // The folded form joins the words, so "Blue-Note" and "Blue Note" meet; the words form keeps
    // them apart and sorts them, so "Tavern, Lucky Star" and "Lucky Star Tavern" both give LUCKY
    // STAR TAVERN. An article or suffix standing alone is kept, or "The" and "Inc" would fold to
    // nothing. "The" is dropped as a whole word, which leaves THEATRE uncut. The accented letters
    // are single Latin-1 bytes: \xE9 becomes its capital \xC9.
    const struct {
        const char* name;
        const char* folded;
        const char* words;
    } cases[] = {
        {"The Blue Note", "BLUENOTE", "BLUE NOTE"},
        {"Blue Note, The", "BLUENOTE", "BLUE NOTE"},
        {"Joe's Bar & Grill, LLC", "JOESBARANDGRILL", "AND BAR GRILL JOES"},
        {"Smith Co.", "SMITH", "SMITH"},
        {"The", "THE", "THE"},
        {"Inc", "INC", "INC"},
        {"The Theatre Ltd", "THEATRE", "THEATRE"},
        {"Caf\xE9 \xD8resund", "CAF\xC9\xD8RESUND", "CAF\xC9 \xD8RESUND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(foldBusinessName(c.name), c.folded);
        EXPECT_EQ(businessNameWords(c.name), c.words);
    }
    // The part after the hyphen is dropped, so a nine-digit ZIP code meets its five-digit form; a
    // code with letters loses its blank and is put in capitals.
    EXPECT_EQ(zipKey("12345-6789"), "12345");
    EXPECT_EQ(zipKey("m5v 2t6"), "M5V2T6");
    // Two neighbouring letters swapped count as one edit: ER to RE is 1, and NT to TN together
    // with ER to RE is 2. Plain insertions, deletions and replacements would make these 2 and 4.
    EXPECT_EQ(boundedEditDistance("LANTERN", "LANTREN", 2), 1);
    EXPECT_EQ(boundedEditDistance("LANTERN", "LATNREN", 2), 2);
    // OON to ILE takes three replacements, which is over the limit of 2; callers can tell "too
    // far" by a result above the limit they passed.
    EXPECT_EQ(boundedEditDistance("MOON", "MILE", 2), 3);
}

TEST(DismissedDuplicates, StayDismissedUntilARecordChanges) {
    TDataDir data;
    load(data, {{.name = "Blue Note"},
                {.name = "Blue Note, The"},
                {.name = "Zed Room"},
                {.name = "Zed Rooms"}});
    const std::string path = data.file("state/tourbook/dismissed-duplicates");
    {
        TDismissedDuplicates dismissed(path);
        ASSERT_EQ(dismissed.load(), 1); // no file yet
        // The same-name pair sorts ahead of the similar-name pair, so groups[0] is the Blue Note
        // group, the one dismissed here.
        const std::vector<TDuplicateGroup> groups = findDuplicateGroups();
        ASSERT_EQ(groups.size(), 2u);
        ASSERT_EQ(dismissed.dismiss(groups[0]), 1);
    }
    // A second object on the same path: the first went out of scope above, so what this one knows
    // of the dismissal comes from the file alone.
    TDismissedDuplicates dismissed(path);
    ASSERT_EQ(dismissed.load(), 1);
    EXPECT_EQ(describe(dismissed.without(findDuplicateGroups())),
              std::vector<std::string>{"similar name: Zed Room | Zed Rooms"});

    // Another order of the records in the file keeps the group dismissed.
    load(data, {{.name = "Blue Note, The"},
                {.name = "Zed Room"},
                {.name = "Blue Note"},
                {.name = "Zed Rooms"}});
    // One of two groups is left, without a new load() of the dismissals: the group is known by its
    // records' contents and not by their places in the database.
    EXPECT_EQ(dismissed.without(findDuplicateGroups()).size(), 1u);

    // A change of one record brings the group back.
    rec changed = *recordList;
    // The head of the list is one of the Blue Note pair. The contact plays no part in finding
    // duplicates, so the group itself is found as before and only its dismissal lapses, which
    // takes the count from 1 to 2.
    COPY_FIELD(changed.contact, "Ann Lee");
    replaceRecordFields(recordList, changed);
    EXPECT_EQ(dismissed.without(findDuplicateGroups()).size(), 2u);
}

TEST(DuplicatesCsv, GroupReasonsThenTheExportColumnsAndTheTypes) {
    TDataDir data;
    // The two records agree in phone and in folded name, so one group carries two reasons. The
    // second leaves address and ZIP empty and writes the city in small letters, to show that the
    // CSV gives the fields as stored.
    data.writeDatabase({"1*Blue Note*12 Main St*Suite 2*Springfield*1*01234*615*555*0123****Ann*3*",
                        "2*Blue Note, The***springfield*1**615*555*0123****Bob*4*"});
    data.load();
    const std::string csv = duplicateGroupsCsv(findDuplicateGroups());
    // Rows end in CR LF, so the position of the first one is also the length of the header.
    const size_t header = csv.find("\r\n");
    EXPECT_EQ(csv.substr(0, header),
              "group,reasons,name,address 1,address 2,city,state,ZIP,phone,fax,contact,business "
              "type,music types");
    // The leading line break ties the match to the start of a row. The ZIP code keeps its leading
    // zero, and the match stops after the contact, before the two type columns.
    EXPECT_NE(csv.find("\r\n1,same phone; same name,Blue Note,12 Main St,Suite 2,Springfield,A1,"
                       "01234,(615) 555-0123,,Ann,"),
              std::string::npos)
        << csv;
    // The comma inside the name forces quotes around it; without them "The" would move into the
    // address column. The empty address lines and ZIP keep their commas.
    EXPECT_NE(csv.find("\r\n1,same phone; same name,\"Blue Note, The\",,,springfield,A1,,(615) "
                       "555-0123,,Bob,"),
              std::string::npos)
        << csv;
}
