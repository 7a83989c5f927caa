// The SHA-256 digest, with which the install record tells a file it wrote
// from one the user has changed since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TSha256 {
  public:
    TSha256();

    void add(const void* data, size_t size);
    void add(const std::string& data) { add(data.data(), data.size()); }

    // The digest of everything added, as 64 lower-case hexadecimal digits.
    // The object is spent afterwards.
    std::string hex();

  private:
    void block(const unsigned char* p);

    uint32_t state_[8];
    unsigned char buffer_[64];
    size_t buffered_ = 0;
    uint64_t length_ = 0; // bytes added
};

// True when text is a digest as hex() writes it.
bool isSha256Hex(const std::string& text);
