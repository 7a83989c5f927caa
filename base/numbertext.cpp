// Numbers in messages.
#include "base/numbertext.h"

std::string formatCount(int64_t count) {
    const bool negative = count < 0;
    // Unsigned, so that the smallest count has a magnitude too.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    const std::string digits = std::to_string(magnitude);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3 + 1);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return negative ? "-" + text : text;
}
