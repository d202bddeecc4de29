#pragma once
// Runs a widget's callbacks in the order they were added. A callback may
// add further ones, which run in the same pass; empty slots are skipped.
#include <functional>
#include <vector>

namespace zrvui {

template <typename... Args>
void run_callbacks(const std::vector<std::function<void(Args...)>>& callbacks, Args... args) {
    for (size_t i = 0; i < callbacks.size(); ++i)
        if (callbacks[i]) callbacks[i](args...);
}

}  // namespace zrvui
