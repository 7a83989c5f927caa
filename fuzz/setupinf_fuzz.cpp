// The installation script reader on arbitrary bytes: parseSetupScript must
// either refuse the bytes or give values within their limits, lists within
// their lengths, and names of items and programs that stay inside their
// folders; splitting a program's command line never yields more arguments
// than it has characters.
#include "fuzzsupport.h"

#include "setup/inifile.h"
#include "setup/setupscript.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TSetupScript script;
    TFailure failure;
    if (!parseSetupScript(text, script, "setup.inf", &failure)) {
        FUZZ_CHECK(!failure.describe().empty());
        return 0;
    }
    FUZZ_CHECK(script.name.size() <= 78 && script.doccmd.size() <= 78);
    FUZZ_CHECK(script.destination.size() <= 83 && script.run.size() <= 79);
    FUZZ_CHECK(script.prerun.size() <= 78 && script.cmd.size() <= 78);
    FUZZ_CHECK(script.unpack.size() <= 84);
    FUZZ_CHECK(script.unpack.empty() || isContainedPath(script.unpack));
    FUZZ_CHECK(script.nDisks >= 1 && script.nDisks <= kMaxDisks);
    FUZZ_CHECK(script.size >= 0);
    FUZZ_CHECK(script.group.size() <= 127 && script.groupfile.size() <= 127);
    for (const auto* list : {&script.packed, &script.unpacked}) {
        FUZZ_CHECK(list->size() <= static_cast<size_t>(kMaxFiles));
        for (const std::string& item : *list) {
            FUZZ_CHECK(!item.empty() && item.size() <= 84);
            FUZZ_CHECK(isContainedPath(item));
        }
    }
    FUZZ_CHECK(script.items.size() <= static_cast<size_t>(kMaxPrograms));
    for (const TProgramItem& item : script.items) {
        FUZZ_CHECK(!item.exec.empty() && item.exec.size() <= 127);
        FUZZ_CHECK(item.description.size() <= 127);
        std::vector<std::string> args = splitCommandLine(item.exec);
        FUZZ_CHECK(!args.empty() && args.size() <= item.exec.size());
        FUZZ_CHECK(isContainedPath(args[0]));
    }
    // Reading the same bytes again gives the same script.
    TSetupScript again;
    FUZZ_CHECK(parseSetupScript(text, again) == 1);
    FUZZ_CHECK(again.name == script.name && again.items.size() == script.items.size());
    return 0;
}
