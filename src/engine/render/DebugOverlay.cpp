/*
 * Draws a frame-rate and phase-timing panel from small coloured quads, using a built-in pixel
 * font. Install registers Draw as the render system's overlay callback; each call ticks the frame
 * meter, then stops unless the panel is shown and an engine exists. The visible flag, the meter
 * and the optional extra text source are shared by the whole program. Text goes through DrawText,
 * which looks up each character's glyph and emits one quad per lit cell.
 */
#include "engine/render/DebugOverlay.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
bool shown = false;
FrameRateMeter meter;

// 3 x 5 glyphs, rows from the top, '#' lit.
const char* Glyph(char c) {
    // The cast matters because toupper is undefined for negative char values. Lower case shares
    // the capitals' glyphs, and characters without a glyph, such as the space, come out blank.
    switch (std::toupper(static_cast<unsigned char>(c))) {
        case '0':
            return "####.##.##.####";
        case '1':
            return ".#.##..#..#.###";
        case '2':
            return "###..#####..###";
        case '3':
            return "###..####..####";
        case '4':
            return "#.##.####..#..#";
        case '5':
            return "####..###..####";
        case '6':
            return "####..####.####";
        case '7':
            return "###..#..#..#..#";
        case '8':
            return "####.#####.####";
        case '9':
            return "####.####..####";
        case 'A':
            return ".#.#.#####.##.#";
        case 'B':
            return "##.#.###.#.###.";
        case 'C':
            return ".###..#..#...##";
        case 'D':
            return "##.#.##.##.###.";
        case 'E':
            return "####..##.#..###";
        case 'F':
            return "####..##.#..#..";
        case 'G':
            return ".###..#.##.#.##";
        case 'H':
            return "#.##.#####.##.#";
        case 'I':
            return "###.#..#..#.###";
        case 'J':
            return "..#..#..##.#.#.";
        case 'K':
            return "#.##.###.#.##.#";
        case 'L':
            return "#..#..#..#..###";
        case 'M':
            return "#.########.##.#";
        case 'N':
            return "##.#.##.##.##.#";
        case 'O':
            return ".#.#.##.##.#.#.";
        case 'P':
            return "##.#.###.#..#..";
        case 'Q':
            return ".#.#.##.###..##";
        case 'R':
            return "##.#.###.#.##.#";
        case 'S':
            return ".###...#...###.";
        case 'T':
            return "###.#..#..#..#.";
        case 'U':
            return "#.##.##.##.####";
        case 'V':
            return "#.##.##.##.#.#.";
        case 'W':
            return "#.##.########.#";
        case 'X':
            return "#.##.#.#.#.##.#";
        case 'Y':
            return "#.##.#.#..#..#.";
        case 'Z':
            return "###..#.#.#..###";
        case '.':
            return ".............#.";
        case ':':
            return "....#.....#....";
        case '-':
            return "......###......";
        case '%':
            return "#.#..#.#.#..#.#";
        case '(':
            return ".#.#..#..#...#.";
        case ')':
            return ".#...#..#..#.#.";
        default:
            return "...............";
    }
}

constexpr SortKey kOverlayKey{RenderPass::Overlay, 1 << 30, 0};

// One line of the overlay, formatted into a fixed buffer: a shown overlay costs no allocation per
// frame. Valid until the next call.
template <typename... Args>
std::string_view Line(fmt::format_string<Args...> format, Args&&... args) {
    static char buffer[96];
    const auto result = fmt::format_to_n(buffer, sizeof buffer, format, std::forward<Args>(args)...);
    // format_to_n reports the full untruncated length, which may exceed the buffer, so it is
    // capped to the characters really written.
    return {buffer, std::min(result.size, sizeof buffer)};
}

void Rect(float x, float y, float w, float h, const Color& c) {
    // Corners run top-left, top-right, bottom-right, bottom-left, with y growing downwards.
    // Without a texture the coordinates can stay empty.
    Vertex q[4] = {{{x, y}, {}, c}, {{x + w, y}, {}, c}, {{x + w, y + h}, {}, c}, {{x, y + h}, {}, c}};
    Graphics::DrawQuad(kOverlayKey, nullptr, BlendMode::Alpha, q);
}

// Called once per drawn frame, and only while the overlay is shown. The text it returns must stay
// valid until Draw has finished with it.
std::function<std::string_view()> extraLine;

void Draw() {
    // Ticked before the visibility check, so the average is already settled when the overlay is
    // switched on. The steady clock does not jump when the system time is changed.
    meter.Tick(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
    Engine* engine = Engine::Current();
    if (!shown || !engine) return;
    const float scale = 2.0f;
    // Five glyph rows plus two blank ones: 14 pixels at scale 2.
    const float line = 7 * scale;
    const auto& seconds = engine->phaseSeconds();
    const int phases = static_cast<int>(Phase::Count);
    const std::string_view extra = extraLine ? extraLine() : std::string_view{};
    // Newlines separate lines, so text with one newline between two words needs two rows.
    const int extraLines =
        extra.empty() ? 0 : 1 + static_cast<int>(std::count(extra.begin(), extra.end(), '\n'));
    // The extra 2 lines cover the 1.5 taken by the FPS row and the 0.5 gap after the phases. Text
    // starts at 8 and the panel at 4, so adding 8 to the height leaves 4 pixels at the bottom as
    // well.
    Rect(4, 4, 64 * 4 * scale, line * (phases + 2 + extraLines) + 8, Color(0, 0, 0, 0.6f));
    float y = 8;
    DebugOverlay::DrawText(Line("FPS {:.1f}  {:.2f} MS", meter.framesPerSecond(), meter.frameMilliseconds()),
                           8, y, scale, Color::white());
    y += line * 1.5f;
    for (int i = 0; i < phases; ++i) {
        // The overlay is drawn inside Present, so that phase shows the previous frame's time.
        double ms = (static_cast<Phase>(i) == Phase::Present ? RenderSystem::lastPresentSeconds()
                                                             : seconds[static_cast<size_t>(i)]) *
                    1000.0;
        // The name is padded to 11 characters and the number to 7, so the columns line up and
        // usually end before the bar at character 24.
        DebugOverlay::DrawText(Line("{:<11}{:7.3f} MS", PhaseName(static_cast<Phase>(i)), ms), 8, y, scale,
                               Color(0.8f, 1, 0.8f, 1));
        // The bar is full at 16.7 ms, about one frame at 60 Hz, and is capped there. At scale 2
        // that is 200 pixels, so 8.35 ms draws 100.
        Rect(8 + 24 * 4 * scale, y, static_cast<float>(std::min(ms, 16.7) / 16.7 * 100.0) * scale, 5 * scale,
             Color(0.3f, 0.8f, 1, 0.8f));
        y += line;
    }
    y += line * 0.5f;
    for (std::string_view rest = extra; !rest.empty();) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        DebugOverlay::DrawText(rest.substr(0, end), 8, y, scale, Color(1, 0.9f, 0.5f, 1));
        // Skips the newline too; the min handles the last line, which has none to skip.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        y += line;
    }
}
}  // namespace

void FrameRateMeter::Tick(double seconds) {
    // The first tick has no earlier time to measure from, and a repeated or earlier time gives no
    // frame length; both only update last_.
    if (last_ >= 0 && seconds > last_) {
        const double frame = seconds - last_;
        // The first measured frame is taken as it is; later ones count for a tenth. After an
        // average of 10 ms, a 20 ms frame gives 11 ms.
        smoothedFrame_ = smoothedFrame_ > 0 ? smoothedFrame_ * 0.9 + frame * 0.1 : frame;
    }
    last_ = seconds;
}

void DebugOverlay::SetExtraLine(std::function<std::string_view()> line) {
    extraLine = std::move(line);
}

const FrameRateMeter& DebugOverlay::frameRate() {
    return meter;
}

void DebugOverlay::Install(Engine&) {
    RenderSystem::SetOverlayCallback(Draw);
}

void DebugOverlay::Toggle() {
    shown = !shown;
}
void DebugOverlay::SetVisible(bool visible) {
    shown = visible;
}
bool DebugOverlay::visible() {
    return shown;
}

void DebugOverlay::DrawText(std::string_view text, float x, float y, float scale, const Color& color) {
    float cx = x;
    for (char c : text) {
        const char* g = Glyph(c);
        // Glyphs are stored row by row, three cells each, so row 2, column 1 is character 7. Each
        // lit cell becomes a square of scale pixels.
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (g[row * 3 + col] == '#') Rect(cx + col * scale, y + row * scale, scale, scale, color);
        // Three columns and one blank: 8 pixels per character at scale 2. Newlines are not handled
        // here, so Draw splits its extra text first.
        cx += 4 * scale;
    }
}

}  // namespace engine
