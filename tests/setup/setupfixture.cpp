// The installer tests' fixture: disks, scripts and a destination.
#include "setupfixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

// Gives each installer test a scratch folder of its own under /tmp and points the home and XDG
// variables into it, so that nothing touches the real user's files. SetUp has to run first,
// because the other paths are built from root and home, and TearDown puts the environment back
// before it deletes the folder. Recorder scripts find their log folder through SETUP_TEST_LOG, and
// recorded and waitForRecord look in that same folder.
void SetupFixture::SetUp() {
    char tmpl[] = "/tmp/tourbook-setup-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    home = root + "/home";
    fs::create_directories(home + "/.local/share");
    fs::create_directories(home + "/.config");
    fs::create_directories(root + "/log");
    saveEnv("HOME", home);
    saveEnv("XDG_DATA_HOME", home + "/.local/share");
    saveEnv("XDG_CONFIG_HOME", home + "/.config");
    saveEnv("SETUP_TEST_LOG", root + "/log");
}

void SetupFixture::TearDown() {
    for (auto& [name, value] : savedEnv_) {
        // The flag tells a variable that was set but empty from one that was not set at all.
        if (value.second) {
            setenv(name.c_str(), value.first.c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    fs::remove_all(root);
}

void SetupFixture::saveEnv(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned.
    savedEnv_[name] = {old ? old : "", old != nullptr};
    setenv(name.c_str(), value.c_str(), 1);
}

void SetupFixture::write(const std::string& path, const std::string& text, bool executable) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    if (executable) {
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
}

std::string SetupFixture::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void SetupFixture::writeRecorder(const std::string& path) {
    // The script writes to a ".part" file and renames it last, so a waiting test cannot see a
    // half-written record.
    write(path,
          "#!/bin/sh\nout=\"$SETUP_TEST_LOG/$(basename \"$0\")\"\npwd >\"$out.part\"\n"
          "for a in \"$@\"; do printf '%s\\n' \"$a\" >>\"$out.part\"; done\n"
          "mv \"$out.part\" \"$out\"\n",
          true);
}

std::string SetupFixture::recorded(const std::string& name) const {
    return read(root + "/log/" + name);
}

bool SetupFixture::waitForRecord(const std::string& name) const {
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(root + "/log/" + name))
            return true;
        usleep(10000);
    }
    return false;
}

std::set<std::string> SetupFixture::tree() const {
    std::set<std::string> paths;
    for (const std::string& top : {home, root + "/inst"}) {
        // Before an installation root/inst may not exist, and the iterator would throw on a
        // missing folder.
        if (!fs::exists(top))
            continue;
        for (const auto& e : fs::recursive_directory_iterator(top))
            paths.insert(e.path().string());
    }
    return paths;
}

TSetupScript SetupFixture::script(const std::string& disk) {
    TSetupScript s;
    TFailure f;
    // An ASSERT macro cannot be used in a function that returns a value, so a failed read is noted
    // and the script is still returned.
    EXPECT_EQ(readSetupScript(disk + "/setup.inf", s, &f), 1) << f.describe();
    return s;
}
