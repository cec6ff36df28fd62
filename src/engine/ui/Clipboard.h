#pragma once

#include <string>

namespace engine {

// The system clipboard when a window is open; a process-local one otherwise,
// so copy and paste also work headless.
class Clipboard {
public:
    static std::string GetText();
    static void SetText(const std::string& text);
};

}  // namespace engine
