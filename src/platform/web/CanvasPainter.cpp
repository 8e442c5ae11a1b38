/*
 * Passes drawing through to the software painter and, when a frame ends, copies the finished
 * pixels into a 2D canvas context.
 */
#include "platform/web/CanvasPainter.h"

#include <emscripten/emscripten.h>

namespace slidekit::platform::web {

namespace {
// RGBA rows from the top are what ImageData holds, byte for byte.
EM_JS(void, PutCanvasPixels, (const std::uint8_t* rgba, int width, int height), {
    var canvas = document.getElementById('canvas');
    if (!canvas) return;
    if (canvas.width != width || canvas.height != height) {
        // Assigning a canvas's size clears it even when the number is the same, hence the
        // comparison first.
        canvas.width = width;
        canvas.height = height;
    }
    var context = canvas.getContext('2d');
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    context.putImageData(new ImageData(bytes.slice(), width, height), 0, 0);
});
}  // namespace

CanvasPainter::CanvasPainter(std::unique_ptr<IFontFaces> fonts) : painter(std::move(fonts)) {}

void CanvasPainter::End() {
    int width = 0, height = 0;
    painter.ReadPixels(pixels, width, height);
    painter.End();
    // An empty frame is skipped because the browser's ImageData constructor throws on a zero width
    // or height.
    if (width > 0 && height > 0) PutCanvasPixels(pixels.data(), width, height);
}

}  // namespace slidekit::platform::web
