// A test seam for the data folder's I/O: fail, or stop all I/O as a crash would, at the Nth guarded step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fault {

// The guarded steps: the file system's writes, syncs, renames and deletions, and the store's writes and commits.
enum class Op { Write, Sync, Rename, Remove, StoreWrite, Commit };

const char* OpName(Op op);

// Counts every guarded step of the current game from 1. A game without a plan does its I/O untouched.
class Plan {
public:
    // The step numbered `step` fails as a full disk would; the others go ahead.
    void FailAt(std::int64_t step) { failAt_ = step; }
    // The step numbered `step` and every step after it do nothing and fail, as if the process had died just
    // before it: nothing more reaches the disk.
    void KillAt(std::int64_t step) { killAt_ = step; }

    // Called by each guarded step before it touches the disk: false when it must fail instead (errno is EIO).
    bool Allow(Op op, std::string_view what);

    bool killed() const { return killed_; }
    std::int64_t steps() const { return steps_; }
    // "<op> <what>" of each step counted so far, in order.
    const std::vector<std::string>& trace() const { return trace_; }

private:
    std::int64_t steps_ = 0;
    std::int64_t failAt_ = 0;
    std::int64_t killAt_ = 0;
    bool killed_ = false;
    std::vector<std::string> trace_;
};

// The plan of the current game, or null (no game current, or none installed).
Plan* Active();
// Installs a plan in the current game (null removes it). The plan lives as long as the game's store state.
void Install(std::shared_ptr<Plan> plan);

// For guarded steps: true when the step may go ahead; otherwise errno is set to EIO.
bool Allow(Op op, std::string_view what);

}  // namespace platform::fault
