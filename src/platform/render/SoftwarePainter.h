#pragma once
// The drawing interface in plain memory, for headless pictures: an RGBA frame,
// triangles rasterised as spans in fixed point (a pixel is covered when its
// centre is inside; centres exactly on an edge go to the triangle on their
// left or above, so shared edges are drawn once), an own path for the common
// axis-aligned quads, and blending in integer arithmetic. A picture at its own
// size shows one texel a pixel; scaled, it is read bilinearly (weights in
// 1/256, reads held inside the draw's area) or, when it asks, from its nearest
// texel; below half size from halved copies made on first use. Draws wait
// until the frame is read or ended and then run in their order one band of
// rows at a time, so the pixels being blended stay in the core's cache. The
// same frame gives the same bytes.
//
// Textures are converted once and kept while their asset lives, with their
// halved copies (render textures again each frame they are drawn); laid-out
// texts are kept as coverage masks while they are drawn and dropped after
// TEXT_CACHE_FRAMES frames without, so a text that stays costs only its blend.
#include <memory>

#include "platform/render/IPainter.h"
#include "platform/render/TextLayout.h"

namespace slidekit::platform {

class SoftwarePainter : public IPainter {
public:
    explicit SoftwarePainter(std::unique_ptr<IFontFaces> fonts);
    ~SoftwarePainter() override;
    SoftwarePainter(const SoftwarePainter&) = delete;
    SoftwarePainter& operator=(const SoftwarePainter&) = delete;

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
