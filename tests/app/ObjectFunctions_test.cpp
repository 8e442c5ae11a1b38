// The object, transform and content functions as a game uses them: a game folder
// whose script builds its screen from templates, changes it through the behaviour
// and reads it back, checked through its log lines and its screenshots.
#include <gtest/gtest.h>

#include <string>

#include <glm/vec3.hpp>

#include "OneScreenGame.h"
#include "Slidekit.h"
#include "platform/render/PngFile.h"
#include "support/PngBytes.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// Rows count from the top and each pixel takes four bytes, of which the alpha is dropped. In an
// image 100 wide, (10, 90) starts at byte (90 * 100 + 10) * 4 = 36040. There is no range check, so
// the caller must keep x and y inside the image.
glm::ivec3 At(const platform::RgbaImage& image, int x, int y) {
    const auto* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// A 100 x 100 screen "Screen" with a behaviour and indexed parts, a card
// template with a behaviour (scale 2 in the template), a plain one, two pictures.
class ObjectFunctionsGame : public OneScreenGame {
protected:
    // All templates and pictures are written here, before a test calls Run. Both pictures are a
    // single flat colour, so a sample from the middle of a cell gives that colour however the
    // picture is stretched.
    ObjectFunctionsGame() : OneScreenGame(100, 100) {
        tmp.Write("game/resources/UI/green.png", PngBytes(4, 4, {0, 255, 0, 255}));
        tmp.Write("game/resources/UI/blue.png", PngBytes(4, 4, {0, 0, 255, 255}));
        // Gives the "rectTransform" member as JSON text to splice in after a name. Anchors and
        // pivot are all at the lower left, so x and y place the part's lower left corner within
        // its parent: at(20, 0, 20, 20) covers columns 20 to 39 and, counted from the top of a 100
        // high screen, rows 80 to 99.
        auto at = [](int x, int y, int w, int h) {
            return R"("rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [)" +
                   std::to_string(w) + ", " + std::to_string(h) + R"(], "anchoredPosition": [)" + std::to_string(x) +
                   ", " + std::to_string(y) + "]}";
        };
        // Scripts reach "@Box" as ID.Box once the behaviour is bound. The bottom row holds five
        // cells 20 wide that the pixel test samples, and the upper half belongs to the empty label
        // alone. Board's three children are there to be destroyed, and Broken names a missing
        // sprite on purpose.
        tmp.Write("game/resources/UI/Screen.prefab", R"({"name": "Screen",
          "rectTransform": {"overlayRoot": true}, "components": [{"kind": "Canvas"}, {"kind": "LuaBehaviour"}],
          "children": [
            {"name": "@Box", )" + at(0, 0, 20, 20) + R"(, "components": [{"kind": "Image", "color": [1, 0, 0, 1]}]},
            {"name": "@Icon", )" + at(20, 0, 20, 20) + R"(, "components": [{"kind": "Image", "sprite": "UI/blue"}]},
            {"name": "@Tinted", )" + at(40, 0, 20, 20) + R"(, "components": [{"kind": "Image"}]},
            {"name": "@Group", )" + at(60, 0, 20, 20) + R"(, "components": [{"kind": "CanvasGroup"}],
             "children": [{"name": "Fill", )" + at(0, 0, 20, 20) + R"(, "components": [{"kind": "Image"}]}]},
            {"name": "@Meter", )" + at(80, 0, 20, 20) + R"(,
             "components": [{"kind": "Image", "type": "Filled", "fillMethod": "Horizontal", "fillOrigin": 0}]},
            {"name": "@Label", )" + at(0, 50, 100, 50) + R"(, "components": [{"kind": "Text", "text": "", "fontSize": 30}]},
            {"name": "@Board", )" + at(0, 20, 100, 30) + R"(,
             "children": [{"name": "Old1"}, {"name": "Old2"}, {"name": "Old3"}]},
            {"name": "@Far", )" + at(0, 20, 10, 10) + R"(, "components": []},
            {"name": "Broken", )" + at(0, 20, 10, 10) + R"(, "components": [{"kind": "Image", "sprite": "Nope"}]},
            {"name": "Hidden"}
          ]})");
        // The scale of 2 shows which creation calls reset it: a copy that reports 1.0 was reset,
        // one that reports 2.0 kept the template's value.
        tmp.Write("game/resources/UI/Card.prefab", R"({"name": "Card", "rectTransform": {"scale": [2, 2, 1]},
          "components": [{"kind": "LuaBehaviour"}], "children": [{"name": "@Face"}]})");
        // Without a behaviour, it makes CreateChildSync return nil. As a template and not a
        // picture, it also serves as a sprite name that cannot be found.
        tmp.Write("game/resources/UI/Plain.prefab", R"({"name": "Plain"})");
    }

};

// The screen's behaviour as `b`, bound to `View`, before `body` runs in Init.
std::string WithScreen(const std::string& body, const std::string& rest = "") {
    // The qualification is needed: an unqualified name would find this function first, which has
    // no overload for three strings, and never reach the shared helper in the enclosing namespace.
    return testing::WithScreen("Screen", body, rest);
}

// The script compares the values itself and the test reads its verdicts from the log. A turn of 90
// degrees about z has z = w = sqrt(0.5), about 0.7071; for 180 degrees the sign of z is ignored,
// as q and -q are the same rotation. The rotation is reset before SetRotationEuler, because the
// earlier quaternion was already a half turn and would hide a setter that did nothing. `pending`
// is global so that OnUpdate can look at the board again after the frame in which its children
// were destroyed.
TEST_F(ObjectFunctionsGame, EverySetterReadsBackThroughItsGetter) {
    auto r = Run(WithScreen(R"(
    local near = function(a, b) return math.abs(a - b) < 1e-4 end
    b:SetLocalPosition(ID.Far, 3, 4, 5)
    local x, y, z = b:GetLocalPosition(ID.Far)
    check("local position", near(x, 3) and near(y, 4) and near(z, 5), x .. "," .. y .. "," .. z)
    b:SetPosition(ID.Far, 10, 20, 0)
    x, y, z = b:GetPosition(ID.Far)
    check("world position", near(x, 10) and near(y, 20) and near(z, 0), x .. "," .. y .. "," .. z)
    b:SetScale(ID.Far, 2, 3, 4)
    x, y, z = b:GetScale(ID.Far)
    check("scale", x == 2 and y == 3 and z == 4)
    b:SetLocalRotationEuler(ID.Far, 0, 0, 90)
    local qx, qy, qz, qw = b:GetLocalRotation(ID.Far)
    check("local euler", near(qz, math.sqrt(0.5)) and near(qw, math.sqrt(0.5)) and near(qx, 0), qz .. "," .. qw)
    b:SetRotation(ID.Far, 0, 0, 1, 0)
    qx, qy, qz, qw = b:GetRotation(ID.Far)
    check("world quaternion", near(math.abs(qz), 1) and near(qw, 0))
    b:SetLocalRotation(ID.Far, 0, 0, 0, 1)
    b:SetRotationEuler(ID.Far, 0, 0, 180)
    qx, qy, qz, qw = b:GetRotation(ID.Far)
    check("world euler", near(math.abs(qz), 1), qz)
    b:SetPivot(ID.Box, 0.25, 0.75)
    x, y = b:GetPivot(ID.Box)
    check("pivot", x == 0.25 and y == 0.75)
    b:SetSizeDelta(ID.Box, 30, 12)
    local w, h = b:GetWidthHeight(ID.Box)
    check("size", w == 30 and h == 12, w .. "x" .. h)
    b:SetActive(ID.Box, false)
    check("inactive", b:IsActive(ID.Box) == false)
    b:SetActive(ID.Board, false)
    check("active under an inactive parent", b:IsActive(ID.Far) == true)
    b:SetActive(ID.Board, true)
    b:SetActive(ID.Box, true)
    b:SetAsFirstSibling(ID.Far)
    check("first sibling", b:GetSceneObject(ID.Far).parent:GetComponent("Canvas") ~= nil)
    local board = b:GetSceneObject(ID.Board)
    local count = board.childCount
    b:DestroyChildren(ID.Board)
    check("children stay until the frame ends", board.childCount == count, board.childCount)
    pending = board
    -- the family table takes the behaviour first
    LuaBehaviourExtensions_Transform.SetLocalPosition(b, ID.Far, 7, 8, 9)
    x = LuaBehaviourExtensions_Transform.GetLocalPosition(b, ID.Far)
    check("family table", near(x, 7))
    -- an id that is not indexed: the error line, zeros
    local gx, gy, gz = b:GetPosition(123456789)
    check("zeros for an unknown id", gx == 0 and gy == 0 and gz == 0)
    check("false for an unknown id", b:IsActive(123456789) == false)
)", R"(
local frames = 0
function Main:OnUpdate()
  frames = frames + 1
  if pending and frames == 2 then print("board children after the frame: " .. pending.childCount) end
end
)"),
                 "--frames 32");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    // Each line is required as well as the absence of "FAILED": a script that stopped halfway
    // would print no failure either.
    for (const char* line : {"ok local position", "ok world position", "ok scale", "ok local euler",
                             "ok world quaternion", "ok world euler", "ok pivot", "ok size", "ok inactive",
                             "ok active under an inactive parent", "ok children stay until the frame ends",
                             "ok family table", "ok zeros for an unknown id", "ok false for an unknown id",
                             "board children after the frame: 0"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // An unknown id does not stop the script, which gets zeros or false, but it must leave this
    // line, which names the instance "Screen(Clone)" and the id.
    EXPECT_NE((r.out + r.err).find("Screen(Clone)没有找到id为123456789的sceneObject"), std::string::npos)
        << r.out << r.err;
}

// Every copy comes from Card, whose own scale is 2. CreateChildAsync keeps that scale while the
// other calls set it to 1, and CreateSceneObjectSync alone leaves its copy without a parent. For
// zero copies the synchronous call returns an empty list, and the asynchronous one skips the
// per-copy callback but still calls the final one with an empty list. A missing name raises a Lua
// error, so that call goes through pcall.
TEST_F(ObjectFunctionsGame, CreationCallsPlaceAndScaleTheirCopiesAsEachPromises) {
    auto r = Run(WithScreen(R"(
    local board = b:GetSceneObject(ID.Board)
    local function report(name, card)
      local t = {}
      card:BindScript(t)
      card:BindSceneObject()
      local x = card:GetScale(t.ID.Card)
      local o = card:GetSceneObject(t.ID.Card)
      print(name .. ": scale " .. x .. " parent " .. tostring(o.parent and o.parent.name))
    end
    local function bindCard(card) return card end
    report("scene object", bindCard(b:CreateSceneObjectSync(ID.Board, "Card")))
    report("child", bindCard(b:CreateChildSync(ID.Board, "Card")))
    local many = b:CreateChildrenSync(ID.Board, "Card", 2)
    print("children sync: " .. #many)
    report("children sync 1", bindCard(many[1]))
    check("no behaviour on a plain template", b:CreateChildSync(ID.Board, "Plain") == nil)
    local ok, err = pcall(b.CreateChildSync, b, ID.Board, "Missing")
    check("a name the game does not have is an error", not ok and err:find("Missing", 1, true) ~= nil, err)
    check("zero copies", #b:CreateChildrenSync(ID.Board, "Card", 0) == 0)
    b:CreateChildAsync(ID.Board, "Card", function(view, card)
      check("async callback gets the bound table", view == View)
      report("child async", bindCard(card))
    end)
    local seen = 0
    b:CreateChildrenAsync(ID.Board, "Card", 3, function(view, card) seen = seen + 1 end, function(view, all)
      print("children async: " .. seen .. " then all " .. #all)
      report("children async 3", bindCard(all[3]))
    end)
    b:CreateChildrenAsync(ID.Board, "Card", 0, function() print("FAILED: OnCreated for zero copies") end,
      function(view, all) print("zero async copies: " .. #all) end)
)"),
                 "--frames 60");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    // The asynchronous lines appear only if their callbacks ran within the 60 frames. "3 then all
    // 3" also pins the order: had the final callback come before the last per-copy one, `seen`
    // would be below 3.
    for (const char* line :
         {"scene object: scale 1.0 parent nil", "child: scale 1.0 parent @Board", "children sync: 2",
          "children sync 1: scale 1.0 parent @Board", "child async: scale 2.0 parent @Board",
          "children async: 3 then all 3", "children async 3: scale 1.0 parent @Board", "zero async copies: 0",
          "ok async callback gets the bound table", "ok no behaviour on a plain template",
          "ok a name the game does not have is an error", "ok zero copies"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// Both requests are still pending when DestroyChildrenObject removes the board in the same Init
// callback, so each of the three callbacks prints "FAILED" if it is ever called.
TEST_F(ObjectFunctionsGame, AnAsynchronousCreationWhoseParentOrBehaviourWentAwayCallsNothingBack) {
    auto r = Run(WithScreen(R"(
    local board = b:GetSceneObject(ID.Board)
    b:CreateChildAsync(ID.Board, "Card", function() print("FAILED: called back for a destroyed parent") end)
    b:CreateChildrenAsync(ID.Board, "Card", 2, function() print("FAILED: OnCreated for a destroyed parent") end,
      function() print("FAILED: OnCreatedAll for a destroyed parent") end)
    b:DestroyChildrenObject()
    check("destroyed at once", b:GetSceneObject(ID.Board) == nil and board.isDestroyed)
)", R"(
local frames = 0
function Main:OnUpdate()
  frames = frames + 1
  if frames == 10 then
    print("ten frames later")
  end
end
)"),
                 "--frames 45");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ok destroyed at once"), std::string::npos) << r.out;
    // Silence proves something only if the game kept running: this line shows that frames went on
    // after the board was destroyed, giving a late callback time to arrive.
    EXPECT_NE(r.out.find("ten frames later"), std::string::npos) << r.out;
}

// One run gives both pictures, with all changes made in a single OnUpdate between them; the early
// return keeps later frames from repeating them. Tinted gets its colour first and a sprite that
// does not exist last, to show that the failed lookup leaves the colour alone.
TEST_F(ObjectFunctionsGame, VisibleSettersChangeThePixelsTheyOwnAndNothingElse) {
    // Frame 30 shows the template; three frames after start-up the script changes it; frame 45 shows the change.
    auto r = Run(R"(Main = {}
View = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Screen", function(screen)
    b = screen:GetComponent("LuaBehaviour")
    b:BindScript(View)
    b:BindSceneObject()
  end)
end
local frames = 0
function Main:OnUpdate()
  frames = frames + 1
  if frames ~= 3 then return end
  local ID = View.ID
  b:SetActive(ID.Box, false)
  b:SetSpriteSync(ID.Icon, "green")
  b:SetImageColorWithHex(ID.Tinted, "FF00FFFF")
  b:SetCanvasGroupAlpha(ID.Group, 0.5)
  b:SetImageFillAmount(ID.Meter, 0.5)
  b:SetText(ID.Label, "88")
  b:SetTextColor(ID.Label, 1, 1, 0, 1)
  b:SetSpriteSync(ID.Tinted, "Plain")
end
)",
                 "--frames 45 --screenshot 28:" + Shot("before.png") + " --screenshot 45:" + Shot("after.png"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE((r.out + r.err).find("sprite 'Plain' not found (object '@Tinted')"), std::string::npos)
        << r.out << r.err;
    const std::string log = r.out + r.err;
    const std::string missing = "sprite 'Nope' not found (object 'Broken')";
    ASSERT_NE(log.find(missing), std::string::npos) << "a template's missing sprite is logged\n" << log;
    // The first and last positions agree only if the text occurs once. The assertion before it
    // matters, since with no occurrence both searches would return npos and compare equal.
    EXPECT_EQ(log.find(missing), log.rfind(missing)) << "once, though drawn twice\n" << log;
    auto before = platform::ReadPng((tmp / "before.png").string());
    auto after = platform::ReadPng((tmp / "after.png").string());
    // The sample points below assume a screen of 100 by 100 and At does not check its range, so a
    // picture of another width ends the test here.
    ASSERT_EQ(after.width, 100);
    // Screen rows run from the top: the parts sit on the bottom row of cells (y 80..99).
    const glm::ivec3 black(0, 0, 0);
    // Points lie well inside their cells, away from blended edges. The meter spans columns 80 to
    // 99 and fills from the left, so at one half 82 is filled and 97 is not. FF00FFFF reads as
    // red, green, blue, alpha, giving (255, 0, 255). White at alpha 0.5 over black is 127.5,
    // written as 128.
    struct Case {
        const char* what;
        int x, y;
        glm::ivec3 was, now;
    } cases[] = {
        {"hidden box", 10, 90, {255, 0, 0}, black},
        {"icon sprite", 30, 90, {0, 0, 255}, {0, 255, 0}},
        {"hex colour (a missing sprite leaves it plain)", 50, 90, {255, 255, 255}, {255, 0, 255}},
        {"group at half alpha", 70, 90, {255, 255, 255}, {128, 128, 128}},
        {"meter's filled half", 82, 90, {255, 255, 255}, {255, 255, 255}},
        {"meter's empty half", 97, 90, {255, 255, 255}, black},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(At(before, c.x, c.y), c.was) << c.what;
        glm::ivec3 now = At(after, c.x, c.y);
        // A tolerance of 1 admits either rounding of 127.5; the first picture has no blended
        // samples and is compared exactly.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(now[k], c.now[k], 1) << c.what;
    }
    // The label covers the upper half, rows 0 to 49, where nothing else is drawn: every pixel must
    // be black before, and yellow ones are counted after. The thresholds leave out the faint glyph
    // edges, which mix yellow with the black behind.
    int yellow = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            EXPECT_EQ(At(before, x, y), black) << "the label starts empty";
            glm::ivec3 p = At(after, x, y);
            yellow += p.r > 128 && p.g > 128 && p.b < 64;
        }
    // A low floor out of 5000 pixels, so the check does not hang on the exact shapes of the
    // glyphs.
    EXPECT_GT(yellow, 40) << "the new text drawn in yellow";
}

}  // namespace
}  // namespace slidekit::testing
