// tourbook-export on a database of 2 GB that is one hole but for its
// records: the exports are those of the same records around a short
// over-long line, and the program holds a window of the file, not the
// file, whether or not its address space is limited.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TRun {
    int status = -1;
    long peakKilobytes = 0;
    std::string out;
};

// Runs tourbook-export in folder with args, under an address-space limit
// when limit is not 0.
TRun runExport(const std::string& folder, const std::vector<std::string>& args, rlim_t limit) {
    const std::string outPath = folder + "/export.out";
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0 || chdir(folder.c_str()) != 0)
            _exit(99);
        dup2(out, 1);
        dup2(null, 2);
        if (limit) {
            struct rlimit as = {limit, limit};
            setrlimit(RLIMIT_AS, &as);
        }
        std::string exe = TOURBOOK_BINARY_DIR "/tools/tourbook-export";
        std::vector<std::string> copy = args;
        std::vector<char*> argv{exe.data()};
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(98);
    }
    TRun run;
    int status = 0;
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    run.out = readAll(outPath);
    return run;
}

// A folder with the reference tables and a database of the shipped
// records, then a line of hole bytes long, then the first record again.
std::string databaseFolder(const std::string& name, off_t hole) {
    const std::string data = TOURBOOK_SOURCE_DIR "/data";
    const std::string folder = fs::temp_directory_path().string() + "/tourbook-sparse-" + name +
                               "-" + std::to_string(getpid());
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* table :
         {"types.tbk", "regions.tbk", "states.tbk", "naca_rgs.tbk", "naca_sts.tbk"})
        fs::copy_file(data + "/" + table, folder + "/" + table);
    const std::string records = readAll(data + "/data.tbk");
    const std::string first = records.substr(0, records.find('\n'));
    int fd = open((folder + "/data.tbk").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    const std::string head = records + "\n";
    const std::string tail = "\n" + first + "\n";
    EXPECT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    EXPECT_EQ(lseek(fd, hole, SEEK_CUR), static_cast<off_t>(head.size()) + hole);
    EXPECT_EQ(write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
    close(fd);
    return folder;
}

TEST(ExportSparse, ATwoGigabyteHoleIsPassedByAWindowAtATime) {
    const std::string small = databaseFolder("small", 600);
    const std::string sparse = databaseFolder("sparse", off_t{2} << 30);
    const std::string search = TOURBOOK_SOURCE_DIR "/data/samples/clubs-rock.tbs";
    // Far below the file, far above what a window of it takes.
    constexpr long kBoundKilobytes = long{400} * 1024;
    constexpr rlim_t kAddressSpace = rlim_t{1} << 30;
    struct {
        std::vector<std::string> args;
        rlim_t limit;
    } cases[] = {
        {{search}, 0},
        {{search}, kAddressSpace},
        {{"--format", "csv", search}, 0},
        {{"--format", "vcard", search}, kAddressSpace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.limit ? " under a limit" : ""));
#ifdef __SANITIZE_ADDRESS__
        // The address sanitizer reserves far more address space than any
        // limit that would show the point: those runs are left to the
        // build without it.
        if (c.limit)
            continue;
#endif
        const TRun expected = runExport(small, c.args, 0);
        ASSERT_EQ(expected.status, 0);
        ASSERT_FALSE(expected.out.empty());
        const TRun run = runExport(sparse, c.args, c.limit);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, expected.out);
        EXPECT_LT(run.peakKilobytes, kBoundKilobytes);
    }
    fs::remove_all(small);
    fs::remove_all(sparse);
}

} // namespace
