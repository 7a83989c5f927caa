// "Export Records...": the records of the last search written to the file
// chosen in the save dialog, as CSV, vCards or a workbook by the file's
// extension, and what the user is told when there is no search yet or the
// file cannot be written.
#include "shelltest.h"

#include "resources/editids.h"
#include "resources/importids.h"
#include "shell/statusline.h"

#include <sys/stat.h>

#include <string>

namespace {

// Runs the export command against a real main window with scripted dialogs and compares the file
// it leaves on disk. The tests that need a search call openEverything first, because the export
// takes the records of the last search and refuses without one. From there each test queues its
// file name and answers, runs the command, and checks the messages, the dialogs seen and the bytes
// written. The final tests show what later changes to the database do to that last search.
const char* const kEverythingCsv = "name,contact,business type,music types\r\n"
                                   "Blue Room,Ann Lee,Club,Pop/Top 40; Alternative Rock\r\n"
                                   "Star Agency,Bob Ray,Agency,Acoustic/Folk\r\n"
                                   "WXYZ Radio,,Radio Station,Unknown\r\n";

class TExportRecordsTest : public TShellTest {
  protected:
    // Runs "Open Saved Search" on the search of every type, name and contact.
    void openEverything() {
        data->write("all.tbs", kEverythingSearch);
        driver.chooseFile(data->file("all.tbs")).answerMessage(IDOK);
        ASSERT_TRUE(driver.runScript([&] { command(CM_OPENSAVEDSEARCH); }));
        // Forgets the dialog and the message of the search itself, so the tests can count from
        // zero what the export shows.
        driver.clearRecords();
    }
};

} // namespace

TEST_F(TExportRecordsTest, BeforeAnySearchTheCommandSaysSo) {
    driver.answerMessage(IDOK);
    EXPECT_TRUE(driver.runScript([&] { command(CM_EXPORTRECORDS); }));
    // No dialog was seen, so the refusal comes before the user is asked for a file name.
    EXPECT_TRUE(driver.fileDialogs().empty());
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text,
              "There is no search yet. Run a new search or open a saved one first.");
    EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
}

TEST_F(TExportRecordsTest, WritesTheRecordsOfTheLastSearchAsCsv) {
    openEverything();
    // A name typed without extension gets ".csv".
    driver.chooseFile(data->file("clubs"));
    EXPECT_TRUE(driver.runScript([&] { command(CM_EXPORTRECORDS); }));
    ASSERT_EQ(driver.fileDialogs().size(), 1u);
    const TSeenFileDialog& dialog = driver.fileDialogs()[0];
    EXPECT_TRUE(dialog.save);
    EXPECT_EQ(dialog.title, "Export Records");
    EXPECT_EQ(dialog.filter, "CSV, vCard or workbook files (*.csv *.vcf *.xlsx)");
    EXPECT_EQ(dialog.defaultExtension, "csv");
    EXPECT_EQ(dialog.initialFileName, "");
    EXPECT_TRUE(driver.messages().empty());
    EXPECT_EQ(data->read("clubs.csv"), kEverythingCsv);
}

TEST_F(TExportRecordsTest, AVcfNameGetsVCardsAndAnExistingFileIsReplacedOnceAsked) {
    openEverything();
    data->write("clubs.vcf", "old\r\n");
    driver.chooseFile(data->file("clubs.vcf")).answerMessage(IDYES);
    EXPECT_TRUE(driver.runScript([&] { command(CM_EXPORTRECORDS); }));
    // The question about replacing is the only message; a successful export opens no box of its
    // own.
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, "clubs.vcf already exists.\nDo you want to replace it?");
    const std::string cards = data->read("clubs.vcf");
    // Name and contact are the groups of the search: no address or phone,
    // and no RELATED where the contact is empty.
    EXPECT_EQ(cards, "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:Blue Room\r\n"
                     "ORG:Blue Room\r\nRELATED;TYPE=contact;VALUE=text:Ann Lee\r\n"
                     "CATEGORIES:Club,Pop/Top 40,Alternative Rock\r\n"
                     "END:VCARD\r\n"
                     "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:Star Agency\r\n"
                     "ORG:Star Agency\r\nRELATED;TYPE=contact;VALUE=text:Bob Ray\r\n"
                     "CATEGORIES:Agency,Acoustic/Folk\r\nEND:VCARD\r\n"
                     "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:WXYZ Radio\r\n"
                     "ORG:WXYZ Radio\r\nCATEGORIES:Radio Station,Unknown\r\nEND:VCARD\r\n");
}

TEST_F(TExportRecordsTest, AFileThatCannotBeWrittenIsToldWithItsReasonAndKept) {
    openEverything();
    data->write("locked.csv", "old\r\n");
    // Mode 0444 takes away the right to write but not to read, so the old content can still be
    // compared at the end.
    ASSERT_EQ(chmod(data->file("locked.csv").c_str(), 0444), 0);
    driver.chooseFile(data->file("locked.csv")).answerMessage(IDYES).answerMessage(IDOK);
    EXPECT_TRUE(driver.runScript([&] { command(CM_EXPORTRECORDS); }));
    // The first message is the question about replacing, answered with yes; the second is the
    // failure. Agreeing to replace the file must not cost the user the old one.
    ASSERT_EQ(driver.messages().size(), 2u);
    const std::string& told = driver.messages()[1].text;
    EXPECT_TRUE(told.starts_with("Could not export the records.\n")) << told;
    EXPECT_NE(told.find("read-only"), std::string::npos) << told;
    EXPECT_EQ(driver.messages()[1].style, TMessageStyle::ExclamationOk);
    EXPECT_EQ(data->read("locked.csv"), "old\r\n");
}

TEST_F(TExportRecordsTest, CancellingTheDialogWritesNothing) {
    openEverything();
    driver.cancelFileDialog();
    EXPECT_TRUE(driver.runScript([&] { command(CM_EXPORTRECORDS); }));
    EXPECT_TRUE(driver.messages().empty());
    // A cancelled dialog still counts as seen, which proves that the command got as far as asking.
    EXPECT_EQ(driver.fileDialogs().size(), 1u);
}

TEST_F(TExportRecordsTest, AfterTheEditorDeletesARecordTheLastSearchIsGone) {
    openEverything();
    driver.onPanel(kEditPanelResource, [&](TPanelView& p) {
        // The start of the name is enough for the editor to find Star Agency, which the next click
        // deletes.
        p.type(kEditName, "Star A");
        p.click(kEditDeleteButton);
        p.click(kEditCloseButton);
    });
    // Answers the question that the delete button raises. It is queued before the command, since
    // the panel's script runs while the command is still busy.
    driver.answerMessage(IDYES);
    EXPECT_TRUE(driver.runScript([&] { command(CM_ADDITEMTODATABASE); }));
    driver.clearRecords();
    // The selection holds every record again: exporting it would write
    // records the search never kept.
    driver.answerMessage(IDOK);
    EXPECT_TRUE(driver.runScript([&] { command(CM_EXPORTRECORDS); }));
    EXPECT_TRUE(driver.fileDialogs().empty());
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text,
              "There is no search yet. Run a new search or open a saved one first.");
}

TEST_F(TExportRecordsTest, AnXlsxNameGetsAWorkbook) {
    openEverything();
    // The capitals check that the extension is recognised in either case and that the name is kept
    // as typed, with no ".csv" added.
    driver.chooseFile(data->file("Clubs.XLSX"));
    EXPECT_TRUE(driver.runScript([&] { command(CM_EXPORTRECORDS); }));
    EXPECT_TRUE(driver.messages().empty());
    // A zip archive holding a sheet; its cells are read back by the
    // exchange checks.
    const std::string workbook = data->read("Clubs.XLSX");
    EXPECT_TRUE(workbook.starts_with("PK\x03\x04"));
    // A zip archive stores the names of its entries uncompressed, so the sheet's path can be found
    // by a plain text search even if its content is packed.
    EXPECT_NE(workbook.find("xl/worksheets/sheet1.xml"), std::string::npos);
}

TEST_F(TExportRecordsTest, AfterAnImportTheLastSearchRunsAgainAndTheExportIsTold) {
    openEverything();
    data->write("more.csv", "name,business type,city,state,music types\r\n"
                            "New Club,Club,Memphis,A1,Pop/Top 40\r\n");
    // The answers follow the order of the import: the file, the panel, then the summary message.
    driver.chooseFile(data->file("more.csv"))
        .onPanel(kImportDialogResource, [](TPanelView& p) { p.click(kImportButton); })
        .answerMessage(IDOK);
    ASSERT_TRUE(driver.runScript([&] { command(CM_IMPORTRECORDS); }));
    // The three records of the fixture and the one imported make four. Unlike a deletion in the
    // editor, an import keeps the last search and runs it again.
    EXPECT_NE(main->statusLine().text().find("Last search run again: 4 records"), std::string::npos)
        << main->statusLine().text();
    driver.clearRecords();
    driver.chooseFile(data->file("clubs.csv"));
    EXPECT_TRUE(driver.runScript([&] { command(CM_EXPORTRECORDS); }));
    EXPECT_TRUE(driver.messages().empty());
    // New Club stands in its place by name and not at the end, and its contact is empty because
    // the imported file had no such column.
    EXPECT_EQ(data->read("clubs.csv"), "name,contact,business type,music types\r\n"
                                       "Blue Room,Ann Lee,Club,Pop/Top 40; Alternative Rock\r\n"
                                       "New Club,,Club,Pop/Top 40\r\n"
                                       "Star Agency,Bob Ray,Agency,Acoustic/Folk\r\n"
                                       "WXYZ Radio,,Radio Station,Unknown\r\n");
    // Success is told in the status line, with the count and the full path.
    EXPECT_NE(main->statusLine().text().find("Exported 4 records to " + data->file("clubs.csv")),
              std::string::npos)
        << main->statusLine().text();
}
