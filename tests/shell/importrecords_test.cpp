// "Import Records...": a CSV file chosen in the open dialog, its columns
// mapped from the header and changed by the user in the import panel, the
// preview's reasons, nothing written before IMPORT, and after it the
// summary, the rejected rows saved on request, duplicates skipped or
// updated, and the new records seen by the status line, the editor and a
// later search.
#include "shelltest.h"

#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "formats/csvimport.h"
#include "resources/editids.h"
#include "resources/importids.h"
#include "resources/wizardids.h"
#include "shell/statusline.h"

#include <QTableWidget>
#include <QTest>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Rows that pass, break a check and duplicate Blue Room; the music types
// sit under a header that names no field.
const char* const kClubsCsv = "Company,Type,Town,ST,Telephone,Styles\r\n"
                              "New Club,Club,Memphis,A1,(901) 555-0100,Pop/Top 40\r\n"
                              "Bad Type,Zoo,Memphis,A1,,Pop/Top 40\r\n"
                              "Blue Room,Club,Springfield,A3,(615) 555-0101,Jazz\r\n"
                              "Bad State,Club,Memphis,ZZ,,Pop/Top 40\r\n";

QTableWidget* tableOf(TPanelView& p, int id) {
    return qobject_cast<QTableWidget*>(p.dialog().controlWidget(id));
}

std::vector<std::string> column(TPanelView& p, int id, int c) {
    QTableWidget* table = tableOf(p, id);
    std::vector<std::string> texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts.push_back(table->item(r, c) ? table->item(r, c)->text().toStdString() : "");
    return texts;
}

// A click on the row of the mapping table, as the user picks a column.
void pickColumn(TPanelView& p, int row) {
    QTableWidget* table = tableOf(p, kImportMappingTable);
    table->scrollTo(table->model()->index(row, 0));
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

const rec* findRecord(const char* name) {
    for (const rec* r = recordList; r; r = r->next) {
        if (!std::strcmp(r->name, name))
            return r;
    }
    return nullptr;
}

class TImportRecordsTest : public TShellTest {
  protected:
    // The first steps of an import: the file chosen in the open dialog and
    // the script of the panel. The steps after the panel follow.
    TPanelDriver& importWith(const std::string& name, const std::string& csv,
                             std::function<void(TPanelView&)> script) {
        data->write(name, csv);
        return driver.chooseFile(data->file(name))
            .onPanel(kImportDialogResource, std::move(script));
    }
    bool runImport() {
        return driver.runScript([&] { command(CM_IMPORTRECORDS); });
    }
};

} // namespace

// A row without music types names the panel's choice that gives them.
const char* const kNoMusic = "Rejected: no music types specified: the row has none (give them in "
                             "\"Music types for rows without any\")";

TEST_F(TImportRecordsTest, TheHeaderGivesTheMappingThePreviewItsReasonsAndCancelWritesNothing) {
    const std::string before = data->read("data.tbk");
    importWith("clubs.csv", kClubsCsv, [&](TPanelView& p) {
        EXPECT_EQ(
            column(p, kImportMappingTable, 0),
            (std::vector<std::string>{"Company", "Type", "Town", "ST", "Telephone", "Styles"}));
        EXPECT_EQ(
            column(p, kImportMappingTable, 1),
            (std::vector<std::string>{"name", "business type", "city", "state", "phone", "none"}));
        // The first column is selected, and the chooser shows its field.
        EXPECT_EQ(p.text(kImportFieldList), "name");
        EXPECT_EQ(column(p, kImportPreviewTable, 0),
                  (std::vector<std::string>{"2", "3", "4", "5"}));
        // Without music types no row passes; the first check that fails
        // is the reason.
        EXPECT_EQ(column(p, kImportPreviewTable, 1),
                  (std::vector<std::string>{kNoMusic, "Rejected: invalid business type \"Zoo\"",
                                            kNoMusic, kNoMusic}));
        EXPECT_EQ(column(p, kImportPreviewTable, 2)[0], "New Club");
        EXPECT_EQ(tableOf(p, kImportPreviewTable)->horizontalHeaderItem(7)->text().toStdString(),
                  "Styles\nnone");
        EXPECT_TRUE(p.isEnabled(kImportButton));
        EXPECT_EQ(p.text(kImportMappingError), "");
        p.click(kImportCancelButton);
    });
    EXPECT_TRUE(runImport());
    ASSERT_EQ(driver.fileDialogs().size(), 1u);
    const TSeenFileDialog& dialog = driver.fileDialogs()[0];
    EXPECT_FALSE(dialog.save);
    EXPECT_EQ(dialog.title, "Import Records");
    EXPECT_EQ(dialog.filter, "CSV files (*.csv)");
    EXPECT_TRUE(driver.messages().empty());
    EXPECT_EQ(data->read("data.tbk"), before);
    EXPECT_FALSE(exists(data->file(kDatabaseBackupName)));
    EXPECT_EQ(findRecord("New Club"), nullptr);
}

TEST_F(TImportRecordsTest, TheUsersMappingIsWhatTheImportStores) {
    const std::string before = data->read("data.tbk");
    importWith("clubs.csv", kClubsCsv, [&](TPanelView& p) {
        pickColumn(p, 5);
        EXPECT_EQ(p.text(kImportFieldList), "none");
        p.choose(kImportFieldList, "music types");
        EXPECT_EQ(column(p, kImportMappingTable, 1)[5], "music types");
        EXPECT_EQ(tableOf(p, kImportPreviewTable)->horizontalHeaderItem(7)->text().toStdString(),
                  "Styles\nmusic types");
        EXPECT_EQ(column(p, kImportPreviewTable, 1),
                  (std::vector<std::string>{"OK", "Rejected: invalid business type \"Zoo\"", "OK",
                                            "Rejected: invalid state abbreviation \"ZZ\""}));
        p.click(kImportButton);
    });
    driver.answerMessage(IDYES).chooseFile(data->file("rejected.csv"));
    EXPECT_TRUE(runImport());
    // The summary, then the rejected rows saved where the user said.
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text,
              "1 added, 0 updated, 2 rejected, 1 duplicates\n\nSave the rejected rows, each with "
              "its line and reason, to a CSV file?");
    ASSERT_EQ(driver.fileDialogs().size(), 2u);
    EXPECT_EQ(driver.fileDialogs()[1].title, "Save Rejected Rows");
    EXPECT_TRUE(driver.fileDialogs()[1].save);
    const std::string rejected = data->read("rejected.csv");
    EXPECT_TRUE(rejected.starts_with("line,reason,Company,Type,Town,ST,Telephone,Styles\r\n"))
        << rejected;
    EXPECT_NE(rejected.find("\r\n3,"), std::string::npos) << rejected;
    EXPECT_NE(rejected.find("\r\n5,"), std::string::npos) << rejected;

    const rec* added = findRecord("New Club");
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->city, "Memphis");
    EXPECT_STREQ(added->phoneArea, "901");
    EXPECT_EQ(added->musicTypes, 1);
    // The file holds the new record, the old one is kept beside it, and
    // the status line counts four records.
    EXPECT_NE(unscramble(data->read("data.tbk")).find("New Club"), std::string::npos);
    EXPECT_EQ(data->read(kDatabaseBackupName), before);
    EXPECT_NE(main->statusLine().text().find(TStatusLine::recordsText(4)), std::string::npos)
        << main->statusLine().text();

    // The editor finds it by the start of its name.
    driver.onPanel(kEditPanelResource, [&](TPanelView& p) {
        p.type(kEditName, "New C");
        EXPECT_EQ(p.text(kEditCity), "Memphis");
        EXPECT_EQ(p.text(kEditPhoneArea), "901");
        p.click(kEditCloseButton);
    });
    EXPECT_TRUE(driver.runScript([&] { command(CM_ADDITEMTODATABASE); }));

    // A later search finds it.
    driver.clearRecords();
    data->write("all.tbs", kEverythingSearch);
    driver.chooseFile(data->file("all.tbs")).answerMessage(IDOK);
    ASSERT_TRUE(driver.runScript([&] { command(CM_OPENSAVEDSEARCH); }));
    EXPECT_EQ(TPanelDriver::clipboardText(),
              "Blue Room,Ann Lee\r\nNew Club,\r\nStar Agency,Bob Ray\r\nWXYZ Radio,\r\n");
}

TEST_F(TImportRecordsTest, DuplicatesAreSkippedOrUpdateTheirRecord) {
    const char* const csv = "Name,Type,City,State,Phone,Music\r\n"
                            "Blue Room,Club,Elsewhere,A3,(615) 555-0101,Jazz\r\n";
    struct TCase {
        bool update;
        const char* summary;
        int32_t musicTypes;
        const char* city;
    };
    for (const TCase& c :
         {TCase{false, "0 added, 0 updated, 0 rejected, 1 duplicates", 3, "Springfield"},
          TCase{true, "0 added, 1 updated, 0 rejected, 0 duplicates", 128, "Elsewhere"}}) {
        SCOPED_TRACE(c.update ? "update" : "skip");
        driver.clearRecords();
        const std::string before = data->read("data.tbk");
        importWith("dup.csv", csv, [&](TPanelView& p) {
            EXPECT_FALSE(p.isChecked(kImportUpdateCheck));
            p.tick(kImportUpdateCheck, c.update);
            p.click(kImportButton);
        }).answerMessage(IDOK);
        EXPECT_TRUE(runImport());
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_EQ(driver.messages()[0].text, c.summary);
        EXPECT_EQ(driver.messages()[0].style, TMessageStyle::InformationOk);
        const rec* blue = findRecord("Blue Room");
        ASSERT_NE(blue, nullptr);
        EXPECT_EQ(blue->musicTypes, c.musicTypes);
        EXPECT_STREQ(blue->city, c.city);
        // Skipping every row changes nothing, so the file is not written.
        EXPECT_EQ(data->read("data.tbk") == before, !c.update);
    }
}

TEST_F(TImportRecordsTest, AHeaderWithoutANameIsToldAndImportWaitsForTheUsersMapping) {
    importWith(
        "towns.csv",
        "Town,ST,Type,Genre\r\nBlue Hall,A1,Club,Blues\r\n"
        "Red Hall,A2,Club,Blues\r\n",
        [&](TPanelView& p) {
            EXPECT_EQ(p.text(kImportMappingError),
                      "Cannot import: no column holds the business name.");
            EXPECT_FALSE(p.isEnabled(kImportButton));
            EXPECT_EQ(column(p, kImportPreviewTable, 1)[0], "Rejected: no name");
            // The first column is selected: its field
            // becomes the name.
            p.choose(kImportFieldList, "name");
            EXPECT_EQ(p.text(kImportMappingError), "");
            EXPECT_TRUE(p.isEnabled(kImportButton));
            EXPECT_EQ(column(p, kImportPreviewTable, 1), (std::vector<std::string>{"OK", "OK"}));
            p.click(kImportButton);
        })
        .answerMessage(IDOK);
    EXPECT_TRUE(runImport());
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "2 added, 0 updated, 0 rejected, 0 duplicates");
    ASSERT_NE(findRecord("Blue Hall"), nullptr);
    EXPECT_EQ(findRecord("Blue Hall")->city[0], '\0');
}

TEST_F(TImportRecordsTest, AFailedWriteIsToldWithItsReasonAndChangesNothing) {
    const std::string before = data->read("data.tbk");
    ASSERT_EQ(chmod(data->file("data.tbk").c_str(), 0444), 0);
    const char* const csv = "Name,Type,Music\r\nNew Club,Club,Blues\r\n";
    importWith("one.csv", csv, [&](TPanelView& p) {
        driver.answerMessage(IDOK);
        p.click(kImportButton);
        // The panel stays open, so the user may cancel.
        EXPECT_TRUE(p.isOpen());
        p.click(kImportCancelButton);
    });
    EXPECT_TRUE(runImport());
    ASSERT_EQ(driver.messages().size(), 1u);
    const std::string& told = driver.messages()[0].text;
    EXPECT_TRUE(told.starts_with("Could not import the records.\n")) << told;
    EXPECT_NE(told.find("read-only"), std::string::npos) << told;
    EXPECT_EQ(data->read("data.tbk"), before);
    EXPECT_EQ(findRecord("New Club"), nullptr);
    EXPECT_NE(main->statusLine().text().find(TStatusLine::recordsText(3)), std::string::npos);
}

TEST_F(TImportRecordsTest, AColumnWhoseHeaderAnEarlierOneHasIsChosenByItsNumber) {
    importWith(
        "twice.csv", "Name,Type,Music,Name\r\nBlue Hall,Club,Blues,Ann Lee\r\n",
        [&](TPanelView& p) {
            // The header gives the first of the two its field.
            EXPECT_EQ(column(p, kImportMappingTable, 1),
                      (std::vector<std::string>{"name", "business type", "music types", "none"}));
            pickColumn(p, 3);
            p.choose(kImportFieldList, "contact");
            EXPECT_EQ(column(p, kImportMappingTable, 1)[0], "name");
            EXPECT_EQ(column(p, kImportMappingTable, 1)[3], "contact");
            // The contact chosen for the third column leaves the
            // fourth, which the user gave it before.
            pickColumn(p, 2);
            p.choose(kImportFieldList, "contact");
            EXPECT_EQ(column(p, kImportMappingTable, 1)[3], "none");
            pickColumn(p, 3);
            p.choose(kImportFieldList, "contact");
            pickColumn(p, 2);
            p.choose(kImportFieldList, "music types");
            EXPECT_EQ(
                column(p, kImportMappingTable, 1),
                (std::vector<std::string>{"name", "business type", "music types", "contact"}));
            EXPECT_EQ(p.text(kImportMappingError), "");
            p.click(kImportButton);
        })
        .answerMessage(IDOK);
    EXPECT_TRUE(runImport());
    const rec* added = findRecord("Blue Hall");
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->contact, "Ann Lee");
}

TEST_F(TImportRecordsTest, ASemicolonFileOfAContactProgramWithTheTypesOfRowsWithoutThem) {
    const char* const csv =
        "Company;Business Street;E-mail\r\nHarbor;1 Dock St;ann@example.org\r\n";
    importWith("contacts.csv", csv, [&](TPanelView& p) {
        EXPECT_EQ(p.text(kImportSeparatorList), "Semicolon");
        EXPECT_EQ(column(p, kImportMappingTable, 1),
                  (std::vector<std::string>{"name", "address 1", "none"}));
        EXPECT_EQ(column(p, kImportPreviewTable, 1),
                  std::vector<std::string>{"Rejected: invalid business type: the row has none "
                                           "(give one in \"Business type for rows without one\")"});
        // Commas make one column of the header, which names no field.
        p.choose(kImportSeparatorList, "Comma");
        EXPECT_EQ(column(p, kImportMappingTable, 0),
                  std::vector<std::string>{"Company;Business Street;E-mail"});
        EXPECT_FALSE(p.isEnabled(kImportButton));
        p.choose(kImportSeparatorList, "Semicolon");
        EXPECT_TRUE(p.isEnabled(kImportButton));

        p.choose(kImportDefaultTypeList, "Club");
        EXPECT_EQ(column(p, kImportPreviewTable, 1), std::vector<std::string>{kNoMusic});
        driver.onPanel("MusicTypesPanel", [](TPanelView& m) {
            m.click(kDeselectAllTypesButton);
            m.tick(kUnknownBox, false);
            m.tick(kSkaBox);
            m.click(IDOK);
        });
        p.click(kImportDefaultMusicButton);
        EXPECT_EQ(p.text(kImportDefaultMusicText), "Ska");
        EXPECT_EQ(column(p, kImportPreviewTable, 1), std::vector<std::string>{"OK"});
        p.click(kImportButton);
    });
    driver.answerMessage(IDOK);
    EXPECT_TRUE(runImport());
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text,
              "1 added, 0 updated, 0 rejected, 0 duplicates\n1 column not imported: E-mail");
    const rec* added = findRecord("Harbor");
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->address1, "1 Dock St");
    EXPECT_STREQ(businessTypes[added->businessType], "Club");
    EXPECT_EQ(added->musicTypes, 1 << 10);
}
