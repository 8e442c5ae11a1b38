#pragma once
// The page's painter: the software painter draws each frame in memory, and its
// end puts the pixels into the page's canvas (the element with id "canvas"),
// so the page shows exactly the picture a headless run's screenshot holds.
// The canvas is given the frame's size; the page scales it to fit.
#include <memory>
#include <vector>

#include "platform/render/SoftwarePainter.h"

namespace slidekit::platform::web {

class CanvasPainter : public IPainter {
public:
    explicit CanvasPainter(std::unique_ptr<IFontFaces> fonts);

    void Begin(int width, int height, glm::vec4 background) override { painter.Begin(width, height, background); }
    void SetClip(const std::optional<PaintClip>& clip) override { painter.SetClip(clip); }
    using IPainter::DrawTriangles;
    void DrawTriangles(const Texture* texture, std::span<const PaintVertex> vertices, glm::vec4 color,
                       const PaintSampling& sampling) override {
        painter.DrawTriangles(texture, vertices, color, sampling);
    }
    void DrawText(const PaintText& text, glm::vec4 color) override { painter.DrawText(text, color); }
    // Ends the frame and shows it in the canvas.
    void End() override;
    void ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override {
        painter.ReadPixels(rgba, width, height);
    }

private:
    SoftwarePainter painter;
    std::vector<std::uint8_t> pixels;
};

}  // namespace slidekit::platform::web
