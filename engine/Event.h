#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A list of listeners called in the order they were added.
// Copies (as made by Instantiate) start without listeners: a listener usually captures the
// component that added it, and a copy of a template must never call into the template.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    // Returns an id for RemoveListener; ids are never reused by one event.
    int AddListener(Listener listener) {
        int id = nextId_++;
        listeners_.push_back({id, std::move(listener)});
        return id;
    }
    bool RemoveListener(int id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (it->first == id) {
                listeners_.erase(it);
                return true;
            }
        }
        return false;
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Calls a copy of the list, so listeners may add or remove listeners (or destroy the
    // event's owner) while it runs; a listener removed meanwhile is still called this time.
    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& entry : copy)
            if (entry.second) entry.second(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace engine
