#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
        observers_.push_back(std::make_shared<Entry>(++lastToken_, std::move(observer)));
        return lastToken_;
    }

    void remove(Token token) {
        std::erase_if(observers_, [token](const auto& entry) {
            if (entry->token != token) return false;
            entry->removed = true;
            return true;
        });
    }

    // An observer may add or remove observers while it runs, or destroy the list's owner: the
    // ones added are first called at the next change, and a removed one is not called again.
    void notify(Args... args) const {
        const auto current = observers_;  // keeps each callback alive while it runs
        for (const auto& entry : current) {
            if (!entry->removed) entry->observer(args...);
        }
    }

private:
    struct Entry {
        Entry(Token t, Observer o) : token(t), observer(std::move(o)) {}
        Token token;
        Observer observer;
        bool removed = false;
    };

    std::vector<std::shared_ptr<Entry>> observers_;
    Token lastToken_ = 0;
};

}  // namespace yipp
