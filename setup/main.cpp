// The entry of tourbook-setup: the dialogs, the unattended installation or
// the uninstaller, by the command line (see setuparguments.h).
#include "setup/installer.h"
#include "setup/installrecord.h"
#include "setup/setuparguments.h"
#include "setup/setupdialogs.h"

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace {

// With a null buffer and size 0, getcwd allocates a buffer that fits the path, so the caller must
// free it. If it fails, the folder becomes "." and the free of a null pointer does nothing.
std::string workingFolder() {
    char* cwd = ::getcwd(nullptr, 0);
    std::string folder = cwd ? cwd : ".";
    std::free(cwd);
    return folder;
}

void reportFailure(const TFailure& failure) {
    std::cerr << "tourbook-setup: " << failure.text();
    // The detail in brackets is added only when the failure carries both a message and a step;
    // with either one empty, text() stands alone on the line.
    if (!failure.message.empty() && !failure.step.empty())
        std::cerr << " (" << failure.describe() << ")";
    std::cerr << "\n";
}

} // namespace

int main(int argc, char** argv) {
    TSetupArguments args;
    std::string error;
    // argc - 1 and argv + 1 leave out the program's own name. A command line that cannot be parsed
    // exits with 2, while an installation or removal that fails exits with 1, so a calling script
    // can tell them apart.
    if (!parseSetupArguments(argc - 1, argv + 1, args, error)) {
        std::cerr << "tourbook-setup: " << error << "\n" << kSetupUsage;
        return 2;
    }
    TFailure failure;
    switch (args.mode) {
    case TSetupArguments::TMode::Help:
        std::cout << kSetupUsage;
        return 0;
    case TSetupArguments::TMode::Version:
        std::cout << "tourbook-setup " << TOURBOOK_VERSION << "\n";
        return 0;
    case TSetupArguments::TMode::Uninstall: {
        std::vector<std::string> report, kept;
        // Both lists are printed before done is looked at, so a removal that fails halfway still
        // shows what it had reported up to then. Removals go to standard error, the kept files to
        // standard output.
        int done = uninstall(args.destination, &report, &failure, &kept);
        for (const std::string& line : report)
            std::cerr << line << "\n";
        for (const std::string& line : kept)
            std::cout << line << "\n";
        if (!done) {
            reportFailure(failure);
            return 1;
        }
        return 0;
    }
    case TSetupArguments::TMode::Unattended: {
        TUnattendedOptions options;
        options.destination = args.destination;
        options.diskFolders = args.diskFolders;
        options.menu = args.menu;
        if (!installUnattended(workingFolder(), options, std::cerr, std::cout, &failure)) {
            reportFailure(failure);
            return 1;
        }
        return 0;
    }
    // The one mode that leaves the switch; the others have returned by now, so the call below runs
    // for the dialogs alone.
    case TSetupArguments::TMode::Dialogs:
        break;
    }
    return runSetupDialogs(argc, argv, workingFolder());
}
