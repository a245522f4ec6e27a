#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace yipp {

// Callbacks registered for a change; the app bridges them to its own signals.
template <typename... Args>
class ObserverList {
public:
    using Observer = std::function<void(Args...)>;
    using Token = uint64_t;

    Token add(Observer observer) {
        observers_.emplace_back(++lastToken_, std::move(observer));
        return lastToken_;
    }

    void remove(Token token) {
        std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
    }

    // Calls a copy of the list, so an observer may add or remove observers while it runs.
    void notify(Args... args) const {
        const auto current = observers_;
        for (const auto& entry : current) entry.second(args...);
    }

private:
    std::vector<std::pair<Token, Observer>> observers_;
    Token lastToken_ = 0;
};

}  // namespace yipp
