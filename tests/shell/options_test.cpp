// The options panel: choosing the region scheme.
#include "shelltest.h"

#include "datastore/record.h"
#include "datastore/referencetables.h"
#include "resources/tourbkid.h"
#include "shell/options.h"
#include "shell/tourbookapp.h"
#include "wizard/countsoption.h"

#include <QSettings>

#include <string>

namespace {

// Opens the options panel from the menu and runs the script on it; returns
// the panel's result.
int runOptions(TPanelDriver& driver, TMainWindow& main,
               const std::function<void(TPanelView&)>& script) {
    driver.clearRecords();
    driver.onPanel("TBOptionsPanel", script);
    EXPECT_TRUE(driver.runScript([&] { driver.view(main).menu(CM_OPTIONS); }));
    EXPECT_EQ(driver.panels().size(), 1u);
    return driver.panels().empty() ? -1 : driver.panels()[0].result;
}

void expectScheme(int scheme) {
    EXPECT_EQ(regionsToUse, scheme);
    const int count = scheme == 0 ? 4 : 3;
    EXPECT_EQ(numRegions, count);
    EXPECT_STREQ(regions[0], scheme == 0 ? "North" : "Pacific");
    for (rec* r = recordList; r; r = r->next)
        EXPECT_EQ(r->region, r->state < 0 ? -1 : r->state % count) << r->name;
}

} // namespace

using TOptionsPanelTest = TShellTest;

TEST_F(TOptionsPanelTest, SwitchesToNacaAndBack) {
    runOptions(driver, *main, [](TPanelView& p) {
        EXPECT_EQ(p.title(), "Tourbook Options");
        EXPECT_TRUE(p.isChecked(IDC_TOURBOOKREGIONS));
        EXPECT_FALSE(p.isChecked(IDC_NACAREGIONS));
        p.click(IDC_NACAREGIONS);
        EXPECT_FALSE(p.isChecked(IDC_TOURBOOKREGIONS));
        p.click(IDOK);
    });
    expectScheme(1);

    runOptions(driver, *main, [](TPanelView& p) {
        EXPECT_FALSE(p.isChecked(IDC_TOURBOOKREGIONS));
        EXPECT_TRUE(p.isChecked(IDC_NACAREGIONS));
        p.click(IDC_TOURBOOKREGIONS);
        p.pressEnter(); // the OK command
    });
    expectScheme(0);
}

TEST_F(TOptionsPanelTest, OkWithoutAChangeRereadsNothing) {
    const std::string ownRegions = data->read("regions.tbk");
    const std::string nacaRegions = data->read("naca_rgs.tbk");
    for (int scheme : {0, 1}) {
        data->write("regions.tbk", ownRegions);
        data->write("naca_rgs.tbk", nacaRegions);
        if (scheme == 1) {
            runOptions(driver, *main, [](TPanelView& p) {
                p.click(IDC_NACAREGIONS);
                p.click(IDOK);
            });
        }
        // Reading the tables again would show these names.
        data->write("regions.tbk", "Changed\r\n");
        data->write("naca_rgs.tbk", "Changed\r\n");
        runOptions(driver, *main, [](TPanelView& p) { p.click(IDOK); });
        SCOPED_TRACE(scheme);
        expectScheme(scheme);
    }
}

TEST_F(TOptionsPanelTest, ACloseRequestOrEscapeChangesNothing) {
    int result = runOptions(driver, *main, [](TPanelView& p) {
        p.click(IDC_NACAREGIONS);
        p.pressEscape();
        EXPECT_TRUE(p.isOpen());
        p.closeWindow();
    });
    EXPECT_EQ(result, 2);
    expectScheme(0);

    // The next opening shows the scheme in force, not the last click.
    runOptions(driver, *main, [](TPanelView& p) {
        EXPECT_TRUE(p.isChecked(IDC_TOURBOOKREGIONS));
        p.closeWindow();
    });
}

// "Show record counts": the box shows the option in force, OK takes it and
// stores it, and the next run reads it back; never stored, it is on.
TEST_F(TOptionsPanelTest, ShowRecordCountsIsRememberedAcrossRuns) {
    QSettings settings(QStringLiteral("Tourbook"), QStringLiteral("Tourbook"));
    const QString key = QStringLiteral("Options/showRecordCounts");
    settings.remove(key);
    setShowRecordCounts(false);
    loadRecordCountsOption();
    EXPECT_TRUE(showRecordCounts());

    runOptions(driver, *main, [](TPanelView& p) {
        EXPECT_TRUE(p.isChecked(IDC_SHOWRECORDCOUNTS));
        p.click(IDC_SHOWRECORDCOUNTS);
        p.click(IDOK);
    });
    EXPECT_FALSE(showRecordCounts());
    settings.sync();
    EXPECT_EQ(settings.value(key), QVariant(false));
    // A new run starts with the stored setting, read as the application
    // makes its main window.
    setShowRecordCounts(true);
    {
        Ttourbook app("Tourbook");
        app.InitMainWindow();
    }
    EXPECT_FALSE(showRecordCounts());

    // A close request leaves the option as it was.
    runOptions(driver, *main, [](TPanelView& p) {
        EXPECT_FALSE(p.isChecked(IDC_SHOWRECORDCOUNTS));
        p.click(IDC_SHOWRECORDCOUNTS);
        p.closeWindow();
    });
    EXPECT_FALSE(showRecordCounts());

    runOptions(driver, *main, [](TPanelView& p) {
        p.click(IDC_SHOWRECORDCOUNTS);
        p.pressEnter();
    });
    EXPECT_TRUE(showRecordCounts());
    settings.sync();
    EXPECT_EQ(settings.value(key), QVariant(true));
    settings.remove(key);
}

// A missing file of the chosen scheme ends the program with its message.
struct TMissingSchemeFile {
    const char* file;
    const char* message;
};

class TOptionsMissingFileTest : public TShellTest,
                                public ::testing::WithParamInterface<TMissingSchemeFile> {};

TEST_P(TOptionsMissingFileTest, EndsTheProgram) {
    data->remove(GetParam().file);
    EXPECT_EXIT(
        {
            TEchoObserver echo(driver);
            driver.onPanel("TBOptionsPanel", [](TPanelView& p) {
                p.click(IDC_NACAREGIONS);
                p.click(IDOK);
            });
            driver.answerMessage(IDOK);
            driver.runScript([&] { command(CM_OPTIONS); });
        },
        ::testing::ExitedWithCode(1),
        std::string("sounds 1; message \"Tourbook\": ") + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TOptionsMissingFileTest,
    ::testing::Values(TMissingSchemeFile{"naca_rgs.tbk", "Could not find geographic regions file."},
                      TMissingSchemeFile{"naca_sts.tbk", "Could not find states file."}));
