// Start-up with a reference file missing: the message, then the end of the
// program with status 1. Each case runs in a child process.
#include "shelltest.h"

#include "resources/tourbkid.h"

#include <string>
#include <vector>

namespace {

struct TMissingFiles {
    const char* name;
    std::vector<std::string> files;
    const char* message;
};

class TStartUpFailureTest : public ::testing::TestWithParam<TMissingFiles> {};

TEST_P(TStartUpFailureTest, ShowsTheMessageAndEndsWithStatusOne) {
    TPanelDriver driver;
    TDataDir data;
    data.writeDatabase({kRecordLines[0]});
    for (const std::string& file : GetParam().files)
        data.remove(file);
    EXPECT_EXIT(
        {
            TEchoObserver echo(driver);
            driver.answerMessage(IDOK);
            TMainWindow main(nullptr, kMainWindowResource);
            main.Create();
            std::fprintf(stderr, "the program went on\n");
        },
        ::testing::ExitedWithCode(1),
        std::string("sounds 1; message \"Tourbook\": ") + GetParam().message +
            "\\\\nAborting\\.\n");
}

// The tables are read in the order business types, regions, states: the
// first missing file is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Files, TStartUpFailureTest,
    ::testing::Values(TMissingFiles{"types", {"types.tbk"}, "Could not find business types file."},
                      TMissingFiles{
                          "regions", {"regions.tbk"}, "Could not find geographic regions file."},
                      TMissingFiles{"states", {"states.tbk"}, "Could not find states file."},
                      TMissingFiles{"all",
                                    {"types.tbk", "regions.tbk", "states.tbk"},
                                    "Could not find business types file."},
                      TMissingFiles{"regionsAndStates",
                                    {"regions.tbk", "states.tbk"},
                                    "Could not find geographic regions file."}),
    [](const ::testing::TestParamInfo<TMissingFiles>& info) { return info.param.name; });

} // namespace
