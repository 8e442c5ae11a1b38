// A camera's picture shown in the UI through a render texture.
#include "ui/UI3D.h"

#include <gtest/gtest.h>

#include "platform/scene/TemplateReader.h"
#include "platform/scene/Transform.h"
#include "support/LogCapture.h"
#include "support/UiScene.h"

namespace slidekit::ui {
namespace {

using platform::Camera;
using platform::RawImage;
using platform::SceneObject;

Camera& AddCamera(std::string name, bool main) {
    auto object = SceneObject::Create(std::move(name));
    auto* camera = object->AddComponent<Camera>();
    camera->isMain = main;
    return *camera;
}

// No frame runs and Render is not called, so adding the UI3D component has to do all the wiring.
// The RawImage is therefore added first, and the screen size is set before either. The camera that
// is not main is created first, so taking simply the first camera in the scene would fail.
TEST(UI3D, AtCreationTheMainCameraDrawsIntoAScreenSizedTextureThatTheRawImageShows) {
    testing::UiScene scene;
    platform::Screen().width = 320;
    platform::Screen().height = 480;
    AddCamera("Other", false);
    Camera& main = AddCamera("Main", true);
    auto& view = testing::UiScene::Rect(scene.Canvas(), "View", {100, 100}, {50, 50}, false);
    auto* raw = view.AddComponent<RawImage>();
    auto* ui3d = view.AddComponent<UI3D>();

    ASSERT_NE(ui3d->Texture(), nullptr);
    EXPECT_EQ(ui3d->Texture()->width, 320);
    EXPECT_EQ(ui3d->Texture()->height, 480);
    EXPECT_EQ(ui3d->Texture()->depth, 0);
    EXPECT_EQ(ui3d->EffectCamera(), &main);
    // Camera and image must hold the very same texture object, since that is how what the one
    // draws reaches the other.
    EXPECT_EQ(main.targetTexture.Get(), ui3d->Texture());
    EXPECT_EQ(raw->texture.Get(), ui3d->Texture());
}

TEST(UI3D, ATextureTheTemplateNamesIsKeptAndCopiesShareIt) {
    testing::UiScene scene;
    auto preset = std::make_shared<platform::RenderTexture>(64, 32, 16);
    preset->SetName("RT/Preview");
    // The resolver is the link between the name in the template and the texture. It answers to
    // this one name with the same shared object each time, which lets the checks below compare
    // pointers.
    platform::SetAssetResolver([preset](std::string_view name, const platform::AssetType&) {
        return name == "RT/Preview" ? std::static_pointer_cast<platform::EngineObject>(preset) : nullptr;
    });
    Camera& main = AddCamera("Main", true);
    // The kind has to be registered before the template is read, because the template refers to
    // the component by the name "UI3D".
    UI3D::RegisterKind();
    auto view = platform::ReadTemplate(R"({"name": "View", "rectTransform": {},
      "components": [{"kind": "RawImage"}, {"kind": "UI3D", "renderTexture": "RT/Preview"}]})", "View.prefab");
    auto shown = SceneObject::Instantiate(*view, &scene.Canvas());
    auto* ui3d = shown->GetComponent<UI3D>();
    EXPECT_EQ(ui3d->Texture(), preset.get());
    EXPECT_EQ(main.targetTexture.Get(), preset.get());
    EXPECT_EQ(shown->GetComponent<RawImage>()->texture.Get(), preset.get());

    auto copy = SceneObject::Instantiate(*shown, shown->Parent());
    EXPECT_EQ(copy->GetComponent<UI3D>()->Texture(), preset.get()) << "the copy finds the same texture by its name";
    // The resolver is global and its lambda holds a share of the preset; clearing it keeps both
    // from reaching later tests.
    platform::SetAssetResolver(nullptr);
}

TEST(UI3D, ANewCameraTakesOverAtTheNextRender) {
    testing::UiScene scene;
    Camera& main = AddCamera("Main", true);
    Camera& effect = AddCamera("Effect", false);
    auto& view = testing::UiScene::Rect(scene.Canvas(), "View", {100, 100}, {50, 50}, false);
    auto* raw = view.AddComponent<RawImage>();
    auto* ui3d = view.AddComponent<UI3D>();

    // SetCamera only records the choice, and Render is what hands over the texture. Between the
    // two calls the new camera must still have no target.
    ui3d->SetCamera(&effect);
    EXPECT_EQ(effect.targetTexture.Get(), nullptr) << "drawn into before Render";
    ui3d->Render();
    EXPECT_EQ(effect.targetTexture.Get(), ui3d->Texture());
    EXPECT_EQ(raw->texture.Get(), ui3d->Texture());
    EXPECT_EQ(ui3d->EffectCamera(), &effect);
    // The camera it left keeps its texture until told otherwise, as the engine's does.
    EXPECT_EQ(main.targetTexture.Get(), ui3d->Texture());
}

TEST(UI3D, AMissingCameraOrImageIsLoggedAndTheOtherHalfStillHappens) {
    testing::UiScene scene;
    testing::LogCapture log;
    auto& bare = testing::UiScene::Rect(scene.Canvas(), "Bare", {100, 100}, {50, 50}, false);
    auto* raw = bare.AddComponent<RawImage>();
    // The main camera is created only further down, so this component finds none when it is added.
    // It must still make its texture and give it to the image.
    auto* noCamera = bare.AddComponent<UI3D>();
    EXPECT_EQ(noCamera->EffectCamera(), nullptr);
    EXPECT_EQ(raw->texture.Get(), noCamera->Texture());
    EXPECT_TRUE(log->Contains("UI3D on 'Bare': no camera to render"));

    Camera& main = AddCamera("Main", true);
    auto& imageless = testing::UiScene::Rect(scene.Canvas(), "Imageless", {100, 100}, {50, 50}, false);
    // The opposite half is missing here: the camera gets the texture although no RawImage can show
    // it.
    auto* noImage = imageless.AddComponent<UI3D>();
    EXPECT_EQ(main.targetTexture.Get(), noImage->Texture());
    EXPECT_TRUE(log->Contains("UI3D on 'Imageless': no RawImage to show the camera's picture"));

    // A camera destroyed since reads as none.
    noImage->SetCamera(&main);
    // The component still has this camera set, so it must notice the destruction rather than
    // follow a dead pointer. The main reference is not valid from here on.
    SceneObject::DestroyImmediate(main.GetSceneObject());
    // Empties the log so that the message checked below can only come from the Render call that
    // follows.
    log->Clear();
    noImage->Render();
    EXPECT_TRUE(log->Contains("UI3D on 'Imageless': no camera to render"));
}

}  // namespace
}  // namespace slidekit::ui
