// "Print Records...": the panel PRINT RECORDS over the records of the last
// search, what it says before a search, the sheet found by its part
// number, the choices it refuses before anything is made, the return
// address kept from one showing to the next, and the pages it hands to a
// PDF file, the preview and the print dialog.
#include "shelltest.h"

#include "platform/qt/settings.h"
#include "resources/printids.h"
#include "shell/printpanel.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Compared with the message as a whole, so a change of the program's wording has to be made here
// too.
const char* const kNoSearchYet =
    "There is no search yet. Run a new search or open a saved one first.";

// Adds to the shell fixture cleared print settings, a finished search and a way to run the panel.
// openEverything() must come before runPanel(), because without a search the command shows a
// message and the panel's script is not run.
class TPrintRecordsTest : public TShellTest {
  protected:
    void SetUp() override {
        TShellTest::SetUp();
        // Each test starts with the settings of a first run.
        TSettings settings("Tourbook", "Tourbook");
        // These settings are stored and outlast a test, so an address, sheet or template left by
        // one test would show up in the next. main() gives the tests a settings directory of their
        // own, so the user's are not cleared.
        for (const char* key : {TPrintPanelDlg::kReturnAddressKey, TPrintPanelDlg::kSheetKey,
                                TPrintPanelDlg::kLetterTemplateKey})
            settings.setTexts(key, {});
    }

    // Runs "Open Saved Search" on the search of every record.
    void openEverything() {
        data->write("all.tbs", kEverythingSearch);
        driver.chooseFile(data->file("all.tbs")).answerMessage(IDOK);
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void.
        ASSERT_TRUE(driver.runScript([&] { command(CM_OPENSAVEDSEARCH); }));
        // Forgets the file dialog and the count message of the search, so a test counts only what
        // the print command brings up.
        driver.clearRecords();
    }

    // Runs the panel with script after a search; true when the script went
    // as written.
    bool runPanel(const std::function<void(TPanelView&)>& script) {
        // The script is set before the command, since the command does not return until the panel
        // closes. Each showing needs its own call.
        driver.onPanel(kPrintPanelResource, script);
        return driver.runScript([&] { command(CM_PRINTRECORDS); });
    }

    // The cast is not checked, so use it only in scripts for kPrintPanelResource, whose dialog is
    // a TPrintPanelDlg.
    static TPrintPanelDlg& panel(TPanelView& p) { return static_cast<TPrintPanelDlg&>(p.dialog()); }
};

TEST_F(TPrintRecordsTest, BeforeAnySearchTheCommandSaysSo) {
    driver.answerMessage(IDOK);
    EXPECT_TRUE(driver.runScript([&] { command(CM_PRINTRECORDS); }));
    // The message comes in place of the panel, not on top of it.
    EXPECT_TRUE(driver.panels().empty());
    ASSERT_EQ(driver.messages().size(), 1u);
    EXPECT_EQ(driver.messages()[0].text, kNoSearchYet);
    EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
}

TEST_F(TPrintRecordsTest, OpensOnLabelsOfTheDefaultSheetAndFindsASheetByItsPartNumber) {
    openEverything();
    EXPECT_TRUE(runPanel([&](TPanelView& p) {
        EXPECT_EQ(p.title(), "PRINT RECORDS");
        EXPECT_EQ(p.text(kPrintRecordsText), "3 records of the last search");
        EXPECT_TRUE(p.isChecked(kPrintLabelsRadio));
        ASSERT_NE(panel(p).selectedSheet(), nullptr);
        // SetUp() emptied the stored sheet, so this is the panel's own default and not a choice
        // kept from another test.
        EXPECT_EQ(panel(p).selectedSheet()->name(), "Avery 5160");
        EXPECT_NE(p.text(kPrintSheetInfo).find("30 labels a sheet"), std::string::npos)
            << p.text(kPrintSheetInfo);
        // The envelope's and the letter's choices wait for their kind.
        EXPECT_FALSE(p.isEnabled(kPrintEnvelopeList));
        EXPECT_FALSE(p.isEnabled(kPrintReturnLine1));
        EXPECT_FALSE(p.isEnabled(kPrintTemplateButton));

        // Typed in lower case although the part is "L7163": the search ignores case and selects
        // while the text is typed, without a button.
        p.type(kPrintSheetFind, "l7163");
        ASSERT_NE(panel(p).selectedSheet(), nullptr);
        EXPECT_EQ(panel(p).selectedSheet()->part, "L7163");
        EXPECT_NE(p.text(kPrintSheetInfo).find("14 labels a sheet, A4"), std::string::npos)
            << p.text(kPrintSheetInfo);
        // A text that is in no name is told; a sheet stays selected.
        p.replaceText(kPrintSheetFind, "zz9999");
        EXPECT_EQ(p.text(kPrintStatus), "No sheet has \"zz9999\" in its name.");
        EXPECT_NE(panel(p).selectedSheet(), nullptr);

        p.click(kPrintEnvelopesRadio);
        EXPECT_EQ(panel(p).kind(), TPrintKind::Envelopes);
        EXPECT_TRUE(p.isEnabled(kPrintEnvelopeList));
        EXPECT_EQ(p.items(kPrintEnvelopeList), (std::vector<std::string>{"#10", "DL", "C5"}));
        // The kinds exclude each other's choices: the envelope list is enabled now and the sheet
        // list no longer is.
        EXPECT_FALSE(p.isEnabled(kPrintSheetList));
        p.pressEscape();
    }));
    ASSERT_EQ(driver.panels().size(), 1u);
    // Escape ends this panel just as its Close button does, with the same result.
    EXPECT_EQ(driver.panels()[0].result, kPrintCloseButton);
}

TEST_F(TPrintRecordsTest, LabelsGoToThePdfFileChosenInTheSaveDialog) {
    openEverything();
    EXPECT_TRUE(runPanel([&](TPanelView& p) {
        // A name typed without extension gets ".pdf".
        driver.chooseFile(data->file("labels"));
        // The save dialog opens from inside the panel's run, so its answer is queued in the script
        // just before the click that needs it.
        p.click(kPrintPdfButton);
        // Three records fit on one sheet of 30 labels, hence 1 page. The status names the file
        // with the extension added.
        EXPECT_EQ(p.text(kPrintStatus), "Wrote 1 page to " + data->file("labels.pdf") + ".");
        p.click(kPrintCloseButton);
    }));
    ASSERT_EQ(driver.fileDialogs().size(), 1u);
    const TSeenFileDialog& dialog = driver.fileDialogs()[0];
    EXPECT_TRUE(dialog.save);
    EXPECT_EQ(dialog.filter, "PDF files (*.pdf)");
    EXPECT_EQ(dialog.defaultExtension, "pdf");
    EXPECT_TRUE(driver.messages().empty());
    // A PDF file begins with these characters, so this shows that a document was written and not
    // just an empty file made.
    EXPECT_TRUE(data->read("labels.pdf").starts_with("%PDF-"));
}

TEST_F(TPrintRecordsTest, LettersComeFromTheTemplateChosenWhichIsKeptForTheNextTime) {
    openEverything();
    data->write("letter.txt", "{date}\n\nDear {contact},\n\nthe tour stops in {city}.\n");
    EXPECT_TRUE(runPanel([&](TPanelView& p) {
        EXPECT_EQ(p.text(kPrintTemplateText), "(none)");
        p.click(kPrintLettersRadio);
        // Two file dialogs follow in this script, the template's and then the PDF's. Each answer
        // is queued right before its own click, which keeps them from being mixed up.
        driver.chooseFile(data->file("letter.txt"));
        p.click(kPrintTemplateButton);
        EXPECT_EQ(p.text(kPrintTemplateText), data->file("letter.txt"));
        driver.chooseFile(data->file("letters.pdf"));
        p.click(kPrintPdfButton);
        // One letter a record.
        EXPECT_EQ(p.text(kPrintStatus), "Wrote 3 pages to " + data->file("letters.pdf") + ".");
        p.click(kPrintCloseButton);
    }));
    ASSERT_EQ(driver.fileDialogs().size(), 2u);
    EXPECT_FALSE(driver.fileDialogs()[0].save);
    EXPECT_EQ(driver.fileDialogs()[0].filter, "Text files (*.txt)");
    EXPECT_TRUE(data->read("letters.pdf").starts_with("%PDF-"));
    // A second showing in which no template is chosen, so the path it shows must have been kept
    // from the first.
    EXPECT_TRUE(runPanel([&](TPanelView& p) {
        EXPECT_EQ(p.text(kPrintTemplateText), data->file("letter.txt"));
        p.click(kPrintCloseButton);
    }));
}

// Each choice the pages cannot be made from is told, and no file dialog
// follows.
TEST_F(TPrintRecordsTest, WhatCannotBeMadeIsToldBeforeAnythingIsMade) {
    openEverything();
    // {contact} is a placeholder the letters know, as the test above uses it; {venue} is the one
    // that must be named in the message.
    data->write("letter.txt", "Dear {contact},\nyour {venue} ...\n");
    // choose brings the panel into a state that must be refused, and told is a part of the message
    // expected for it, looked up anywhere in the text.
    struct TCase {
        const char* name;
        std::function<void(TPanelView&)> choose;
        const char* told;
    };
    // 31 is one past the 30 labels of the default sheet. The order matters: a chosen template can
    // be kept for the next showing, so the case without one stands before the case that chooses
    // one.
    const std::vector<TCase> cases = {
        {"a start past the sheet", [](TPanelView& p) { p.replaceText(kPrintStartEdit, "31"); },
         "Start at label takes a number from 1 to 30"},
        {"a start that is no number", [](TPanelView& p) { p.replaceText(kPrintStartEdit, "x"); },
         "Start at label takes a number from 1 to 30"},
        {"a letter without a template", [](TPanelView& p) { p.click(kPrintLettersRadio); },
         "Choose the letter's template file first."},
        {"an unknown placeholder",
         [&](TPanelView& p) {
             p.click(kPrintLettersRadio);
             driver.chooseFile(data->file("letter.txt"));
             p.click(kPrintTemplateButton);
         },
         "{venue}"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(runPanel([&](TPanelView& p) {
            c.choose(p);
            // Queued after choose, which may itself open a file dialog, and before the click that
            // brings the refusal.
            driver.answerMessage(IDOK);
            p.click(kPrintPdfButton);
            // The refusal leaves the panel open, so the script still has to close it.
            p.click(kPrintCloseButton);
        }));
        ASSERT_EQ(driver.messages().size(), 1u);
        EXPECT_NE(driver.messages()[0].text.find(c.told), std::string::npos)
            << driver.messages()[0].text;
        EXPECT_EQ(driver.messages()[0].style, TMessageStyle::ExclamationOk);
        EXPECT_EQ(driver.sounds(), std::vector<TSound>{TSound::Asterisk});
        // Only the template's open dialog, never the save dialog.
        for (const TSeenFileDialog& dialog : driver.fileDialogs()) {
            EXPECT_FALSE(dialog.save);
        }
        // The next case expects exactly one message and one sound again, so the records of this
        // one must go.
        driver.clearRecords();
    }
}

TEST_F(TPrintRecordsTest, TheReturnAddressIsEmptyAtFirstAndKeptForTheNextTime) {
    openEverything();
    EXPECT_TRUE(runPanel([&](TPanelView& p) {
        // The controls of the address lines have consecutive numbers, so a line's control is the
        // first one plus its index.
        for (int line = 0; line < kPrintReturnLines; ++line) {
            EXPECT_EQ(p.text(kPrintReturnLine1 + line), "");
        }
        // The address lines are disabled while labels are chosen, so the envelopes have to be
        // chosen before typing.
        p.click(kPrintEnvelopesRadio);
        p.type(kPrintReturnLine1, "Ann Agent");
        p.type(kPrintReturnLine1 + 1, "1 Main Row");
        p.type(kPrintReturnLine1 + 2, "Austin, TX 78701");
        // Closed by the window and not by a button: the address is kept this way too.
        p.closeWindow();
    }));
    EXPECT_TRUE(runPanel([&](TPanelView& p) {
        EXPECT_EQ(p.text(kPrintReturnLine1 + 1), "1 Main Row");
        // The lines are joined by line feeds, with none after the last. Nothing was typed in this
        // showing, so the text comes from the one before.
        EXPECT_EQ(panel(p).returnAddress(), "Ann Agent\n1 Main Row\nAustin, TX 78701");
        p.click(kPrintCloseButton);
    }));
}

TEST_F(TPrintRecordsTest, PreviewShowsEveryPageOfTheChosenKind) {
    openEverything();
    // Stays -1 if the preview's script never runs, which sets that apart from a preview without
    // pages.
    int pages = -1;
    EXPECT_TRUE(runPanel([&](TPanelView& p) {
        p.click(kPrintEnvelopesRadio);
        driver.onPrint("preview", [&](QDialog& preview) {
            auto* widget = preview.findChild<QPrintPreviewWidget*>();
            ASSERT_NE(widget, nullptr);
            // Has the preview make its pages now, so that the count read next is up to date.
            widget->updatePreview();
            pages = widget->pageCount();
            // The envelope's page lies across, as wide as a #10 envelope.
            const QRectF page = qobject_cast<QPrintPreviewDialog*>(&preview)
                                    ->printer()
                                    ->pageLayout()
                                    .fullRectPoints();
            // A point is 1/72 inch, so 9.5 by 4.125 inches are 684 by 297 points. The tolerance of
            // 1 allows for rounding to whole points.
            EXPECT_NEAR(page.width(), 9.5 * 72, 1);
            EXPECT_NEAR(page.height(), 4.125 * 72, 1);
        });
        p.click(kPrintPreviewButton);
        EXPECT_EQ(p.text(kPrintStatus), "Preview of 3 pages.");
        p.click(kPrintCloseButton);
    }));
    // One envelope a record.
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(driver.printWindows(), std::vector<std::string>{"preview"});
}

TEST_F(TPrintRecordsTest, PrintSendsThePagesWhereThePrintDialogSays) {
    openEverything();
    const std::string out = data->file("printed.pdf");
    EXPECT_TRUE(runPanel([&](TPanelView& p) {
        p.click(kPrintListRadio);
        // Cancelled, nothing is sent.
        driver.onPrint("print");
        // No script was given for this dialog, so it is cancelled, and the status must stay empty.
        p.click(kPrintPrintButton);
        EXPECT_EQ(p.text(kPrintStatus), "");
        // To a file, as a printer without a spooler prints.
        driver.onPrint("print", [&](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            ASSERT_NE(print, nullptr);
            // Never a real printer of the machine that runs the test.
            if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"))) {
                // findText() gives -1 when the dialog has no such entry; the selection is then
                // left alone.
                const int file = printers->findText(QStringLiteral("Print to File (PDF)"));
                if (file >= 0)
                    printers->setCurrentIndex(file);
            }
            // The output file is set on the printer and, where the dialog has a field for it, in
            // the dialog too. Both get the same path, so the pages end up there whichever of the
            // two counts when the dialog is accepted.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(QString::fromStdString(out));
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
            if (name)
                name->setText(QString::fromStdString(out));
            dialog.accept();
        });
        p.click(kPrintPrintButton);
        EXPECT_EQ(p.text(kPrintStatus), "Sent 1 page to the printer.");
        p.click(kPrintCloseButton);
    }));
    // Two entries, the cancelled dialog and the accepted one.
    EXPECT_EQ(driver.printWindows(), (std::vector<std::string>{"print", "print"}));
    EXPECT_TRUE(data->read("printed.pdf").starts_with("%PDF-"));
}

} // namespace
