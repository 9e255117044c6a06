// FNV-1a over bytes: the key a navmesh file is stored under, and its checksum's last step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct NavHash {
    std::uint64_t value = 1469598103934665603ull;
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    void Value(T v) {
        Bytes(&v, sizeof v);
    }
};

}  // namespace platform
