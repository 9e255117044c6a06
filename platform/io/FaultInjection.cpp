// The I/O fault plan's step counting; the plan itself is kept with the game's store state (KeyValueStore.cpp).
#include "platform/io/FaultInjection.h"

#include <cerrno>

namespace platform::fault {

const char* OpName(Op op) {
    switch (op) {
        case Op::Write: return "write";
        case Op::Sync: return "sync";
        case Op::Rename: return "rename";
        case Op::Remove: return "remove";
        case Op::StoreWrite: return "store";
        case Op::Commit: return "commit";
    }
    return "?";
}

bool Plan::Allow(Op op, std::string_view what) {
    if (killed_) return false;
    ++steps_;
    std::string line = OpName(op);
    line += ' ';
    line.append(what);
    trace_.push_back(std::move(line));
    if (killAt_ > 0 && steps_ >= killAt_) {
        killed_ = true;
        return false;
    }
    return steps_ != failAt_;
}

bool Allow(Op op, std::string_view what) {
    Plan* plan = Active();
    if (plan == nullptr || plan->Allow(op, what)) return true;
    errno = EIO;
    return false;
}

}  // namespace platform::fault
