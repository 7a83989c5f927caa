// A search's list of cities or names, scrambled, looked up by length first.
#include "search/rawtextset.h"

#include "datastore/recordline.h"

#include <cstring>

namespace {

// The first bytes of a text, at most eight, as one number: the bytes in
// their order and zeros after them.
uint64_t headOf(const char* text, size_t length, const char* limit) {
    uint64_t head = 0;
    if (length >= 8) {
        std::memcpy(&head, text, 8);
        return head;
    }
    if (limit - text >= 8) {
        // One load of eight bytes, and the bytes past the text cleared.
        std::memcpy(&head, text, 8);
        return length == 0 ? 0 : head & (~uint64_t(0) >> (64 - 8 * length));
    }
    std::memcpy(&head, text, length);
    return head;
}

} // namespace

void TRawTextSet::clear(size_t width) {
    lengths_.assign(width, TLength());
    lengthBits_ = 0;
}

void TRawTextSet::add(const char* value) {
    std::string raw = value;
    if (raw.size() >= lengths_.size())
        return;
    for (char& c : raw)
        c = static_cast<char>(static_cast<unsigned char>(c) + scrambleOffset);
    TLength& same = lengths_[raw.size()];
    for (const std::string& text : same.texts) {
        if (text == raw)
            return;
    }
    same.heads.push_back(headOf(raw.data(), raw.size(), raw.data() + raw.size()));
    same.texts.push_back(std::move(raw));
}

void TRawTextSet::finishAdding() {
    for (size_t length = 0; length < lengths_.size(); ++length) {
        TLength& same = lengths_[length];
        if (!same.texts.empty() && length < 64)
            lengthBits_ |= uint64_t(1) << length;
        if (same.texts.size() > kListedAtMost)
            same.hashed.insert(same.texts.begin(), same.texts.end());
    }
}

bool TRawTextSet::contains(const char* text, size_t length, const char* limit) const {
    if (length < 64 ? !(lengthBits_ >> length & 1) : length >= lengths_.size())
        return false;
    const TLength& same = lengths_[length];
    if (!same.hashed.empty())
        return same.hashed.count(std::string_view(text, length)) != 0;
    const uint64_t head = headOf(text, length, limit);
    for (size_t k = 0; k < same.heads.size(); ++k) {
        if (same.heads[k] == head &&
            (length <= 8 || std::memcmp(same.texts[k].data() + 8, text + 8, length - 8) == 0))
            return true;
    }
    return false;
}
