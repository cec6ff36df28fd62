#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A list of listeners called in the order they were added. Listeners may add
// or remove listeners (or clear the list) while being called: the call goes to
// the listeners present when Invoke started, minus any removed since.
template <typename... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener fn) {
        int id = nextId_++;
        listeners_.push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(int id) {
        for (auto& l : listeners_) {
            if (l.id == id) l.id = 0;
        }
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& l : listeners_)
            l.id = 0;
        Compact();
    }
    size_t listenerCount() const {
        size_t n = 0;
        for (const auto& l : listeners_)
            n += l.id != 0;
        return n;
    }

    void Invoke(Args... args) {
        ++depth_;
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count && i < listeners_.size(); ++i) {
            if (listeners_[i].id == 0) continue;
            Listener fn = listeners_[i].fn;  // a copy: the listener may clear the list
            fn(args...);
        }
        --depth_;
        Compact();
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
    }

    std::vector<Entry> listeners_;
    int nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
