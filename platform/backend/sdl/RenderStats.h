// What one rendered frame cost the renderer: counted by the passes, read by the benchmarks and tests.
#pragma once

namespace platform::sdl {

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int instances = 0;  // objects drawn through instanced batches
    int shadowMaps = 0;  // shadow maps drawn (a level may keep the last one for a few frames)
    void Clear() { *this = {}; }
};

}  // namespace platform::sdl
