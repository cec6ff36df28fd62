/*
 * Reads and writes text through SDL's clipboard once video is initialised, and through a static
 * string otherwise.
 */
#include "engine/ui/Clipboard.h"

#include <SDL2/SDL.h>

namespace engine {

namespace {
std::string& Local() {
    static std::string text;
    return text;
}
}  // namespace

std::string Clipboard::GetText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* raw = SDL_GetClipboardText();
        // The text is copied before SDL's buffer is released; a null buffer reads as empty.
        std::string text = raw ? raw : "";
        SDL_free(raw);
        return text;
    }
    return Local();
}

void Clipboard::SetText(const std::string& text) {
    // Stored locally as well, so GetText can return it when SDL reports no text.
    Local() = text;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

}  // namespace engine
