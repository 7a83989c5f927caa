// Where the data files are found. The program resolves every data file
// (database and reference tables) in the directory it found them in at
// start-up, whatever directory a file dialog browses to later.
#pragma once

#include <string>

// The directory of the data files; empty means the working directory.
void setDataDirectory(const std::string& dir);
const std::string& dataDirectory();
// The path of a data file given by its bare name.
std::string dataFilePath(const char* bareName);
