// The texts of a failure: the system's reason and the sentence for the user.
#include "base/failure.h"

#include <cstring>
#include <utility>

std::string TFailure::reason() const {
    // detail goes before error because a failure can carry both: TAtomicFile::open keeps EACCES
    // beside "the file is read-only".
    if (!detail.empty())
        return detail;
    if (error != 0)
        return std::strerror(error);
    return "unknown error";
}

std::string TFailure::describe() const {
    std::string text = "Could not " + step;
    if (!path.empty())
        text += " " + path;
    return text + ": " + reason();
}

std::string TFailure::text() const {
    return message.empty() ? describe() : message;
}

TFailure systemFailure(std::string step, std::string path, int error) {
    // kind stays System, and message and detail stay empty, so text() builds its sentence from
    // step, path and error unless the caller fills them in.
    TFailure f;
    f.step = std::move(step);
    f.path = std::move(path);
    f.error = error;
    return f;
}

int fail(TFailure* out, TFailure failure) {
    if (out)
        *out = std::move(failure);
    return 0;
}
