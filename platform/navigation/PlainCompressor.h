// The tile cache's compressor, which keeps the layers as they are and refuses tiles carved before.
#pragma once

#include <DetourStatus.h>
#include <DetourTileCache.h>

#include <cstddef>
#include <cstring>

#include "platform/navigation/NavCarvedTiles.h"

namespace platform {

// Tiles are kept as they are: the layers are small and copying them is cheaper than any codec. A tile about to be
// carved again with obstacles it was carved with before is refused here, and the tile built then is put in instead.
struct PlainCompressor final : dtTileCacheCompressor {
    NavCarvedTiles* carved = nullptr;

    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (carved != nullptr && carved->Intercept(compressed)) return DT_FAILURE;
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

}  // namespace platform
