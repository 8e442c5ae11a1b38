#pragma once
// The screen's safe area (clear of notches and rounded corners), in pixels,
// with (x, y) its bottom-left corner.
namespace slidekit::ui {

class GetSafeArea {
public:
    static void Get(float& x, float& y, float& w, float& h);
};

}  // namespace slidekit::ui
