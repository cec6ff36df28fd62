/*
 * Drains SDL's event queue and translates what it finds into InputEvent records queued on Input.
 * Keys go through FromSdl and mouse buttons through Button; anything these can't map is dropped
 * before it is queued. Quit, resize and focus loss are not input, so they come back as flags in
 * the Result, which covers all events of one call. Positions leave here in output pixels, whether
 * they started as window coordinates or as normalised touch positions.
 */
#include "engine/input/SdlEventPump.h"

#include <SDL.h>

#include "engine/input/Input.h"

namespace engine {

namespace {
KeyCode FromSdl(SDL_Keycode k) {
    // Letters, digits and F1 to F12 are mapped by distance from the first of each run, so KeyCode
    // must list each run without gaps and in the same order. SDLK_d is 3 after SDLK_a and gives
    // KeyCode::A + 3, which is D.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        default:
            return KeyCode::None;
    }
}

// Input's button numbers differ from SDL's, which count middle as 2 and right as 3. Other buttons
// give -1, and Pump drops them.
int Button(Uint8 b) {
    return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1;
}
}  // namespace

SdlEventPump::Result SdlEventPump::Pump(float sx, float sy, int outputWidth, int outputHeight) {
    Result result;
    SDL_Event ev;
    // Inside the switch, continue skips to the next SDL event without queueing, while break leads
    // to QueueEvent below.
    while (SDL_PollEvent(&ev)) {
        InputEvent e;
        switch (ev.type) {
            case SDL_QUIT:
                result.quit = true;
                continue;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) result.resized = true;
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) result.focusLost = true;
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) result.quit = true;
                continue;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.key = FromSdl(ev.key.keysym.sym);
                e.repeat = ev.key.repeat != 0;
                if (e.repeat && ev.type == SDL_KEYUP) continue;
                if (e.key == KeyCode::None) continue;
                e.type = ev.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) continue;  // touches arrive as touches
                e.type = InputEvent::Type::PointerMove;
                e.position = {ev.motion.x * sx, ev.motion.y * sy};
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL can also report a touch as a mouse press. Skipping those keeps one tap from
                // arriving both as a click and as a touch.
                if (ev.button.which == SDL_TOUCH_MOUSEID) continue;
                e.button = Button(ev.button.button);
                if (e.button < 0) continue;
                e.type =
                    ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
                e.position = {ev.button.x * sx, ev.button.y * sy};
                break;
            case SDL_MOUSEWHEEL:
                e.type = InputEvent::Type::Wheel;
                // With a flipped (natural) scroll direction SDL reports the opposite sign, so a y
                // of 1 becomes -1 here and the wheel means the same on either setting.
                e.wheel =
                    static_cast<float>(ev.wheel.y) * (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
                break;
            case SDL_TEXTINPUT:
                e.type = InputEvent::Type::Text;
                e.text = ev.text.text;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                e.type = ev.type == SDL_FINGERDOWN     ? InputEvent::Type::TouchDown
                         : ev.type == SDL_FINGERMOTION ? InputEvent::Type::TouchMove
                                                       : InputEvent::Type::TouchUp;
                e.fingerId = static_cast<int>(ev.tfinger.fingerId);
                // SDL gives finger positions as fractions of the window, so x = 0.5 on a 1280
                // pixel wide output becomes 640. The pixel scale plays no part.
                e.position = {ev.tfinger.x * outputWidth, ev.tfinger.y * outputHeight};
                break;
            default:
                continue;
        }
        Input::QueueEvent(e);
    }
    return result;
}

}  // namespace engine
