// The directory of the data files and the paths of the files in it.
#include "datastore/datafiles.h"

namespace {
std::string directory;
}

void setDataDirectory(const std::string& dir) {
    directory = dir;
    // "/data//" becomes "/data", but "/" stays, since emptying it would mean the working
    // directory.
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
}

const std::string& dataDirectory() {
    return directory;
}

std::string dataFilePath(const char* bareName) {
    if (directory.empty())
        return bareName;
    // Joining as below would give "//name".
    if (directory == "/")
        return std::string("/") + bareName;
    return directory + "/" + bareName;
}
