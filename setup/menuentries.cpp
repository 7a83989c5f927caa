// Writing and removing the desktop menu entries of the program group.
#include "setup/menuentries.h"

#include "base/charset.h"
#include "setup/fileutil.h"
#include "setup/installrecord.h"
#include "setup/setupscript.h"

#include <sys/stat.h>

namespace {

// A string value of a desktop entry: no line breaks, backslashes escaped.
std::string desktopString(const std::string& utf8) {
    // A raw line break would end the value and let the rest be read as a key of its own, so it is
    // written as a backslash and a letter.
    std::string out;
    for (char c : utf8) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out;
}

// Escapes text between XML tags, one character at a time, so an "&" it has just written is not
// escaped again: "R&D" gives "R&amp;D". Quotes pass unchanged, which makes the result unfit for an
// attribute value.
std::string xmlText(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

std::string utf8(const std::string& windows) {
    return windowsToUtf8(windows.c_str());
}

} // namespace

std::string desktopExecArgument(const std::string& argument) {
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    // An empty argument is quoted too, since without the quotes it would vanish from the command
    // line.
    bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
    if (quote)
        out += '"';
    for (char c : argument) {
        // A single "%" would start a field code in an Exec key. It does not cause quoting by
        // itself: "50%" becomes 50%% without quotes.
        if (c == '%') {
            out += "%%";
        } else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            // This backslash belongs to the quoting alone. writeMenuEntries passes the whole line
            // through desktopString, which doubles it: a$b becomes "a\$b" here and "a\\$b" in the
            // file.
            out += std::string("\\") + c;
        } else {
            out += c;
        }
    }
    if (quote)
        out += '"';
    return out;
}

std::string menuFileStem(const std::string& group) {
    std::string stem = "tourbook-setup-";
    bool dash = false;
    for (char c : group) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            stem += c;
            dash = false;
        } else if (c >= 'A' && c <= 'Z') {
            stem += static_cast<char>(c - 'A' + 'a');
            // A run of other characters, bytes above ASCII included, gives one "-", and none right
            // after the prefix: "Tour Book 2.0" gives "tourbook-setup-tour-book-2-0".
            dash = false;
        } else if (!dash && stem.back() != '-') {
            stem += '-';
            dash = true;
        }
    }
    // Ends at the letters of the prefix at the latest. A group without a letter or digit, such as
    // "!!!", is cut back to "tourbook-setup" and then gets "-group", so the name still has a part
    // after the prefix.
    while (stem.back() == '-')
        stem.pop_back();
    if (stem == "tourbook-setup")
        stem += "-group";
    return stem;
}

std::string programIcon(const std::string& program) {
    const size_t slash = program.find_last_of('/');
    const size_t dot = program.find_last_of('.');
    // A dot counts as the start of an extension only after the last slash: "/opt/v1.2/tour" stays
    // whole and leads to "/opt/v1.2/tour.png".
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? program.substr(0, dot)
                                 : program;
    struct stat info;
    const std::string picture = stem + ".png";
    if (::stat(picture.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return picture;
    return "application-x-executable";
}

int writeMenuEntries(const std::string& group, const std::vector<TProgramItem>& items,
                     const std::string& destination, TInstallRecord& record, TFailure* failure,
                     std::vector<std::string>* kept) {
    // Returns false only when installText fails. A file kept under way is a success that adds a
    // line for the caller, if the caller gave a list.
    auto write = [&](const std::string& path, const std::string& bytes) {
        std::string keptAs;
        if (!installText(record, path, bytes, keptAs, failure))
            return false;
        if (!keptAs.empty() && kept)
            kept->push_back("Kept your " + path + "; the shipped copy is " + keptAs);
        return true;
    };
    const std::string stem = menuFileStem(group);
    const std::string dataHome = userDataHome();
    const std::string applications = dataHome + "/applications";
    const std::string directories = dataHome + "/desktop-directories";
    const std::string merged = userConfigHome() + "/menus/applications-merged";
    // The folders come first, since the files below are written into them; makeFolders gets the
    // record along with each path.
    for (const std::string& folder : {applications, directories, merged}) {
        if (!makeFolders(folder, &record, failure))
            return 0;
    }

    const std::string directoryFile = stem + ".directory";
    std::string directory =
        "[Desktop Entry]\nType=Directory\nName=" + desktopString(utf8(group)) + "\nIcon=folder\n";
    if (!write(directories + "/" + directoryFile, directory))
        return 0;

    std::string includes;
    for (size_t i = 0; i < items.size(); ++i) {
        // exec must yield at least one word, because at(0) throws on an empty list. Only the
        // program has its backslashes turned into slashes; the arguments keep theirs, as a
        // backslash there need not separate folders.
        std::vector<std::string> args = splitCommandLine(items[i].exec);
        std::string program = args.at(0);
        for (char& c : program) {
            if (c == '\\')
                c = '/';
        }
        std::string exec = desktopExecArgument(joinPath(destination, program));
        for (size_t a = 1; a < args.size(); ++a)
            exec += " " + desktopExecArgument(args[a]);
        std::string name = items[i].description.empty() ? "Program" : items[i].description;
        // The order of the layers matters for Exec: each argument is quoted first, then the line
        // is converted to UTF-8, and desktopString escapes it last, because a reader undoes the
        // string escapes before the quoting.
        std::string entry =
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + desktopString(utf8(name)) +
            "\nExec=" + desktopString(utf8(exec)) + "\nPath=" + desktopString(utf8(destination)) +
            "\nIcon=" + desktopString(utf8(programIcon(joinPath(destination, program)))) +
            "\nTerminal=false\nCategories=Utility;\n";
        // Numbers start at 1, so the first item of the stem "tourbook-setup-games" is
        // "tourbook-setup-games-1.desktop". The menu finds the entry by this name, so the file and
        // the Filename element must agree.
        std::string file = stem + "-" + std::to_string(i + 1) + ".desktop";
        if (!write(applications + "/" + file, entry))
            return 0;
        includes += "      <Filename>" + xmlText(file) + "</Filename>\n";
    }

    // The outer menu bears the name of the desktop's root menu, so its content merges there, and
    // the inner one adds the group. It is written last: a failure before this point returns
    // without writing a menu that names missing entries.
    std::string menu = "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
                       "<Menu>\n"
                       "  <Name>Applications</Name>\n"
                       "  <Menu>\n"
                       "    <Name>" +
                       xmlText(utf8(group)) +
                       "</Name>\n"
                       "    <Directory>" +
                       xmlText(directoryFile) +
                       "</Directory>\n"
                       "    <Include>\n" +
                       includes +
                       "    </Include>\n"
                       "  </Menu>\n"
                       "</Menu>\n";
    if (!write(merged + "/" + stem + ".menu", menu))
        return 0;
    return 1;
}
