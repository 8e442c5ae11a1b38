#pragma once
// The drawing interface on SDL2's 2D renderer, one code path for both uses:
// headless it draws with the software renderer into a surface and needs no
// display; for a window it draws with the window's renderer. Texts are laid
// out by the shared text layout on SDL_ttf faces (TtfFonts).
//
// Textures are uploaded once and kept while their asset lives (render
// textures again each frame they are drawn); laid-out texts are kept while
// they are drawn and dropped after TEXT_CACHE_FRAMES frames without.
#include <memory>
#include <string>

#include "platform/render/IPainter.h"
#include "platform/sdl/TtfFonts.h"

struct SDL_Renderer;

namespace slidekit::platform {

class SdlPainter : public IPainter {
public:
    // Headless, into a surface of the size each frame asks for.
    explicit SdlPainter(std::string defaultFontPath = DEFAULT_FONT_PATH);
    // Into a window's renderer (not owned; it must outlive the painter).
    SdlPainter(SDL_Renderer* windowRenderer, std::string defaultFontPath = DEFAULT_FONT_PATH);
    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    static constexpr int TEXT_CACHE_FRAMES = 60;

    void Begin(int width, int height, glm::vec4 background) override;
    void SetClip(const std::optional<PaintClip>& clip) override;
    using IPainter::DrawTriangles;
    void DrawTriangles(const Texture* texture, std::span<const PaintVertex> vertices, glm::vec4 color,
                       const PaintSampling& sampling) override;
    void DrawText(const PaintText& text, glm::vec4 color) override;
    void End() override;
    void ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace slidekit::platform
