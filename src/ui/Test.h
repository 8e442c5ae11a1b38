#pragma once
// A developer's check of the tweens: each press of the P key makes its object
// jump `jumpHeight` up in its local y in 0.2 s and fall back in 1 s. A press
// during a jump is ignored. Games do not use it.
#include <memory>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace slidekit::ui {

class Test : public platform::ComponentOf<Test, platform::Behaviour> {
public:
    static void RegisterKind();

    Test() = default;
    Test(const Test& other) : ComponentOf(other), jumpHeight(other.jumpHeight) {}

    float jumpHeight = 100.0f;

    void ReadFields(platform::ComponentFields& fields) override;
    void WriteFields(platform::ComponentFieldWriter& fields) const override;

protected:
    void OnFrame() override;

private:
    std::weak_ptr<platform::Tween> jump;
};

}  // namespace slidekit::ui
