// The installation of a product from its disks, without windows: the
// dialogs and the unattended mode both drive it.
//
// The first disk's script gives the title, the document command, the
// number of disks, the proposed destination, the space needed and the
// command run before installing; each disk's own script gives its number,
// its unpacking program and its list of items; the last disk's script gives
// the program group and the command run at the end. Everything created is
// added to the record in the destination, so that uninstall() undoes it.
#pragma once

#include "base/failure.h"
#include "setup/installrecord.h"
#include "setup/setupscript.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

// The text of the failure for a disk that is not the one asked for.
inline constexpr const char* kIncorrectDisk = "Incorrect disk!";

struct TCopyProgress {
    int disk = 1;
    int index = 0; // items of this disk done so far
    int count = 0; // items of this disk
    std::string item;
};

class TInstaller {
  public:
    using TProgress = std::function<void(const TCopyProgress&)>;

    // The first disk's script, read from its folder.
    TInstaller(TSetupScript first, std::string firstSource);

    const TSetupScript& first() const { return first_; }
    const std::string& firstSource() const { return firstSource_; }
    int diskCount() const { return first_.nDisks; }

    // Reads the script of disk n (2 and later) from folder and checks that
    // it is that disk; a wrong or unreadable disk gives a failure with the
    // message kIncorrectDisk and the reason in detail.
    static int readDisk(int n, const std::string& folder, TSetupScript& script,
                        TFailure* failure = nullptr);

    // Takes the destination as the user gave it ("~" for the home folder),
    // checks the space that the first disk asks for and creates the folder
    // if missing, then opens the record. 1 on success, 0 with the reason.
    int prepare(const std::string& destination, TFailure* failure = nullptr);
    const std::string& destination() const { return destination_; }
    TInstallRecord& record() { return record_; }

    // Copies the items of one disk from folder into the destination: the
    // [packed] list when the disk holds its unpacking program, then that
    // program (or cmd) run in the destination; else the [unpacked] list.
    // The last disk's script is kept for finish. Stops at the first failure,
    // naming the file and the reason.
    int installDisk(int n, const TSetupScript& disk, const std::string& folder,
                    const TProgress& progress = {}, TFailure* failure = nullptr);

    // The script of the last disk installed (the first until then).
    const TSetupScript& last() const { return last_; }

    // The commands of the scripts, started without waiting; each returns the
    // process id, or -1 with the reason (also when the key is empty).
    pid_t startDocument(TFailure* failure = nullptr) const;
    pid_t startPrerun(TFailure* failure = nullptr) const;
    pid_t startRun(TFailure* failure = nullptr) const;

    // Writes the last disk's program group into the application menu.
    int addMenuEntries(TFailure* failure = nullptr);

    // A line for each file of the user's that was kept where a shipped one
    // was due: "Kept your data.tbk; the shipped copy is data.tbk.new".
    const std::vector<std::string>& kept() const { return kept_; }

    // Refuses the first disk's script at path when it names no files and
    // no commands, since installing from it would do nothing.
    static int checkHasWork(const TSetupScript& script, const std::string& path,
                            TFailure* failure = nullptr);

  private:
    // Adds what the unpacking program made at path (relative, a folder
    // with a trailing "/") to the record.
    int recordUnpacked(const std::string& path, TFailure* failure);
    void noteKept(const std::string& path, const std::string& keptAs);

    TSetupScript first_;
    std::string firstSource_;
    TSetupScript last_;
    std::string lastSource_;
    std::string destination_;
    TInstallRecord record_;
    std::vector<std::string> kept_;
};

struct TUnattendedOptions {
    std::string destination;
    std::map<int, std::string> diskFolders; // disks after the first
    bool menu = true;
};

// Installs from the script in firstSource without questions, reporting
// progress on log and the user's files kept (TInstaller::kept) on said. 1
// when everything was installed, 0 with the reason.
int installUnattended(const std::string& firstSource, const TUnattendedOptions& options,
                      std::ostream& log, std::ostream& said, TFailure* failure = nullptr);
