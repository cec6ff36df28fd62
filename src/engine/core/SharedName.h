#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace engine {

// An immutable text shared by every holder of the same text: one pooled copy per
// distinct text, counted, and freed with its last holder. Object names and tags
// repeat across tens of thousands of objects, which then pay one pointer each.
// Main thread only, like the objects that hold them.
class SharedName {
public:
    SharedName();
    SharedName(std::string_view text);  // NOLINT: reads like the string it replaces
    SharedName(const char* text) : SharedName(std::string_view(text)) {}         // NOLINT
    SharedName(const std::string& text) : SharedName(std::string_view(text)) {}  // NOLINT
    SharedName(const SharedName& other);
    SharedName& operator=(const SharedName& other);
    SharedName& operator=(std::string_view text) { return *this = SharedName(text); }
    SharedName& operator=(const char* text) { return *this = SharedName(text); }
    SharedName& operator=(const std::string& text) { return *this = SharedName(text); }
    ~SharedName();

    const std::string& str() const { return entry_->text; }
    operator const std::string&() const { return entry_->text; }  // NOLINT
    operator std::string_view() const { return entry_->text; }    // NOLINT
    const char* c_str() const { return entry_->text.c_str(); }
    size_t size() const { return entry_->text.size(); }
    bool empty() const { return entry_->text.empty(); }
    size_t find(std::string_view part, size_t from = 0) const { return entry_->text.find(part, from); }
    size_t rfind(std::string_view part, size_t from = std::string::npos) const {
        return entry_->text.rfind(part, from);
    }
    bool starts_with(std::string_view part) const { return entry_->text.starts_with(part); }

    // Equal texts share an entry, so names compare by pointer.
    friend bool operator==(const SharedName& a, const SharedName& b) { return a.entry_ == b.entry_; }
    friend bool operator==(const SharedName& a, std::string_view b) { return a.entry_->text == b; }
    friend bool operator==(const SharedName& a, const char* b) { return a.entry_->text == b; }
    friend bool operator==(const SharedName& a, const std::string& b) { return a.entry_->text == b; }
    friend std::string operator+(const SharedName& a, std::string_view b) {
        return std::string(a.entry_->text).append(b);
    }
    friend std::string operator+(std::string_view a, const SharedName& b) {
        return std::string(a).append(b.entry_->text);
    }
    friend std::ostream& operator<<(std::ostream& out, const SharedName& n) { return out << n.entry_->text; }

    // Distinct texts currently pooled (for tests and memory reports).
    static size_t PoolSize();

    struct Entry {
        std::string text;
        uint32_t holders = 0;
    };

private:
    void Release();
    Entry* entry_;
};

}  // namespace engine

template <>
struct fmt::formatter<engine::SharedName> : fmt::formatter<std::string_view> {
    template <typename Context>
    auto format(const engine::SharedName& n, Context& ctx) const {
        return fmt::formatter<std::string_view>::format(std::string_view(n.str()), ctx);
    }
};
