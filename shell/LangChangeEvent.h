#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The listeners told after the interface language has changed. Adding and removing swap the
// whole list in one compare-and-swap, so both are atomic against each other and against a
// change being announced (which calls the listeners of the list it found, in registration order).
class LangChangeEvent {
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

    LangChangeEvent() : list_(std::make_shared<const List>()) {}
    LangChangeEvent(const LangChangeEvent&) = delete;
    LangChangeEvent& operator=(const LangChangeEvent&) = delete;

    // Returns the id that removes this listener; ids are never 0.
    ListenerId Add(Listener listener) {
        ListenerId id = nextId_.fetch_add(1) + 1;
        update([&](List& l) { l.push_back(Entry{id, listener}); });
        return id;
    }

    // Whether a listener of that id was registered.
    bool Remove(ListenerId id) {
        bool found = false;
        update([&](List& l) {
            auto before = l.size();
            std::erase_if(l, [id](const Entry& e) { return e.id == id; });
            found = l.size() != before;
        });
        return found;
    }

    void Invoke() const {
        auto snapshot = list_.load();
        for (const Entry& e : *snapshot)
            if (e.listener) e.listener();
    }

    size_t Count() const { return list_.load()->size(); }
    void Clear() {
        update([](List& l) { l.clear(); });
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    using List = std::vector<Entry>;

    template <class Edit>
    void update(Edit edit) {
        std::shared_ptr<const List> old = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(*old);
            edit(*next);
            if (list_.compare_exchange_weak(old, std::shared_ptr<const List>(std::move(next)))) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> list_;
    std::atomic<ListenerId> nextId_{0};
};
