#include "engine/core/SharedName.h"

#include <memory>
#include <unordered_map>

namespace engine {

namespace {

struct Pool {
    // Keys view the entries' own texts, which never move (entries are heap nodes).
    std::unordered_map<std::string_view, std::unique_ptr<SharedName::Entry>> entries;
};

Pool& pool() {
    static Pool* p = new Pool();  // never destroyed: names may outlive static destruction order
    return *p;
}

// The empty text is shared by every default name and never freed.
SharedName::Entry& EmptyEntry() {
    static SharedName::Entry* e = new SharedName::Entry{};
    return *e;
}

}  // namespace

SharedName::SharedName() : entry_(&EmptyEntry()) {}

SharedName::SharedName(std::string_view text) {
    if (text.empty()) {
        entry_ = &EmptyEntry();
        return;
    }
    auto& entries = pool().entries;
    auto it = entries.find(text);
    if (it == entries.end()) {
        auto entry = std::make_unique<Entry>(Entry{std::string(text), 0});
        std::string_view key = entry->text;
        it = entries.emplace(key, std::move(entry)).first;
    }
    entry_ = it->second.get();
    ++entry_->holders;
}

SharedName::SharedName(const SharedName& other) : entry_(other.entry_) {
    if (entry_ != &EmptyEntry()) ++entry_->holders;
}

SharedName& SharedName::operator=(const SharedName& other) {
    if (entry_ == other.entry_) return *this;
    Release();
    entry_ = other.entry_;
    if (entry_ != &EmptyEntry()) ++entry_->holders;
    return *this;
}

SharedName::~SharedName() {
    Release();
}

void SharedName::Release() {
    if (entry_ == &EmptyEntry()) return;
    if (--entry_->holders == 0) {
        auto& entries = pool().entries;
        entries.erase(entries.find(std::string_view(entry_->text)));
    }
    entry_ = &EmptyEntry();
}

size_t SharedName::PoolSize() {
    return pool().entries.size();
}

}  // namespace engine
