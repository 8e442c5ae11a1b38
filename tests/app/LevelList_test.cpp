// A level select of 10,000 levels as a game builds it: an infinite scroll view
// filled from an item template through the list functions, scrolled by input
// drags and by InfiniteScrollTo, checked by the script itself every frame, by
// its log lines and by a screenshot; and the list and 3D-view functions' edges.
#include <gtest/gtest.h>

#include <string>

#include <glm/vec3.hpp>

#include "OneScreenGame.h"
#include "Slidekit.h"
#include "platform/render/PngFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// The colour of one screenshot pixel, without its alpha, with screenY counted from the bottom as
// in the layout below. The coordinates are not checked, so they must lie inside the image.
glm::ivec3 At(const platform::RgbaImage& image, int x, int screenY) {
    // The rows of the image run from the top down, so the height is mirrored: in a 640-row image,
    // screenY 510 is row 129.
    int row = image.height - 1 - screenY;
    const auto* p = &image.pixels[(static_cast<size_t>(row) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// Counts the places where a text occurs. The search goes on one character after each hit, so
// overlapping hits count too: "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A 360 x 640 screen: the list "@Levels" is 300 x 400 at x 30..330, y 120..520
// (from the bottom), masked, over a dark background; items are 300 x 100 with
// a green tile inset by 10 and a label (WriteItem sets the item's components).
class LevelListGame : public OneScreenGame {
protected:
    // Writes the screen before a test runs. The names with an "@" are the ones the scripts reach
    // through ID, without the sign, as in ID.Levels. The content hangs from the top edge with its
    // pivot there, so it grows downwards as items are added. "@NoList" has no scroll view,
    // "@Preview" has the 3D view and "PlainObject" has no components; they serve the test of the
    // edges.
    LevelListGame() : OneScreenGame(360, 640) {
        tmp.Write("game/resources/UI/LevelSelect.prefab", R"({"name": "LevelSelect",
          "rectTransform": {"overlayRoot": true}, "components": [{"kind": "Canvas"}, {"kind": "LuaBehaviour"}],
          "children": [
            {"name": "Background", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             "components": [{"kind": "Image", "color": [0, 0, 0.2, 1], "raycastTarget": false}]},
            {"name": "@Levels", "rectTransform": {"sizeDelta": [300, 400]},
             "components": [{"kind": "Image", "color": [0.2, 0, 0, 1]}, {"kind": "RectMask2D"},
                            {"kind": "InfiniteScroll", "content": "@Content", "layoutType": "Vertical",
                             "defaultItemSize": [300, 100]}],
             "children": [{"name": "@Content",
                           "rectTransform": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                             "sizeDelta": [0, 0]}}]},
            {"name": "@NoList", "rectTransform": {}},
            {"name": "@Preview", "rectTransform": {}, "components": [{"kind": "RawImage"}, {"kind": "UI3D"}]},
            {"name": "PlainObject", "rectTransform": {}}
          ]})");
        // The usual item has a behaviour, which the list script needs in order to bind a table to
        // each view and to set its label.
        WriteItem(R"({"kind": "LuaBehaviour"})");
    }

    // Writes the item template, replacing an earlier one, so a test can call it again before its
    // run. The argument is the inside of a JSON array: an empty string gives an item with no
    // components. The label covers only the left half of the item, which leaves the right half of
    // the tile plain for the colour checks.
    void WriteItem(const std::string& components) {
        tmp.Write("game/resources/UI/LevelItem.prefab", R"({"name": "LevelItem",
          "rectTransform": {"sizeDelta": [300, 100]}, "components": [)" + components + R"(],
          "children": [
            {"name": "@Tile", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]},
             "components": [{"kind": "Image", "color": [0, 1, 0, 1], "raycastTarget": false}]},
            {"name": "@Label", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
             "components": [{"kind": "Text", "fontSize": 20, "raycastTarget": false}]}
          ]})");
    }

};

// The screen's behaviour is `b`, its ids `ID`; `steps[n]` runs in the n-th
// frame after the screen is up; every frame after all motion the script checks
// that the items whose views are active are exactly the visible ones, each
// placed for its level, and logs "FAILED ..." otherwise.
const char* LIST_GAME = R"(Main = {}
View = {}
local items = {}         -- instance id of an item's behaviour -> {behaviour, table, level}
local count = 10000
local frames, checked, recycled, views = 0, 0, 0, 0
local function check(name, ok, detail) if not ok then print("FAILED " .. name .. " " .. (detail or "")) end end

local function visible()
  local _, y = b:GetLocalPosition(ID.Content)
  local s = y - 200
  local shown, expected = {}, 0
  for _, entry in pairs(items) do
    local id = entry.table.ID.LevelItem
    if entry.behaviour:IsActive(id) then
      local x, iy = entry.behaviour:GetLocalPosition(id)
      check("placement", x == 0 and iy == -entry.level * 100, entry.level .. " at " .. iy)
      check("visible", (entry.level - 1) * 100 < s + 400 and entry.level * 100 > s, entry.level .. " at offset " .. s)
      check("one view per level", not shown[entry.level], entry.level)
      shown[entry.level] = true
    end
  end
  for level = math.max(1, math.floor(s / 100)), math.min(count, math.floor(s / 100) + 6) do
    if (level - 1) * 100 < s + 400 and level * 100 > s then
      expected = expected + 1
      check("shown", shown[level], level .. " at offset " .. s)
    end
  end
  checked = checked + 1
  return s
end

local steps = {
  [150] = function() b:InfiniteScrollTo(ID.Levels, 4999) print(string.format("offset %.0f", visible())) end,
  [160] = function() b:InfiniteScrollTo(ID.Levels, 20000) print(string.format("offset %.0f", visible())) end,
  [170] = function()
    LuaBehaviour_InfiniteScroll.InfiniteScrollTo(b, ID.Levels, -5)
    print(string.format("offset %.0f", visible()))
  end,
  [180] = function() count = 3 b:SetInfiniteScrollItemCount(ID.Levels, 3) end,
  [190] = function()
    count = 10000
    b:SetInfiniteScrollItemCount(ID.Levels, 10000)
    b:InfiniteScrollTo(ID.Levels, 9000)
  end,
  [200] = function()
    print("checked " .. checked .. " views " .. views .. " recycled " .. recycled)
    Application.Quit()
  end,
}

function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("LevelSelect", function(screen)
    b = screen:GetComponent("LuaBehaviour")
    b:BindScript(View)
    b:BindSceneObject()
    ID = View.ID
    b:SetInfiniteScrollItemName(ID.Levels, "LevelItem")
    b:SetInfiniteScrollOnItemRecycle(ID.Levels, function(view, index)
      check("recycle gets the table", view == View)
      recycled = recycled + 1
    end)
    b:SetInfiniteScrollOnItemUpdate(ID.Levels, function(view, level, item)
      check("update gets the table", view == View)
      local entry = items[item.instanceId]
      if not entry then
        entry = {behaviour = item, table = {}}
        item:BindScript(entry.table)
        item:BindSceneObject()
        items[item.instanceId] = entry
        views = views + 1
      end
      entry.level = level
      item:SetText(entry.table.ID.Label, "Level " .. level)
    end)
    b:SetInfiniteScrollItemCount(ID.Levels, count)
    print(string.format("first offset %.0f", visible()))
  end)
end

function Main:OnLateUpdate()
  if not b then return end
  frames = frames + 1
  visible()
  if steps[frames] then steps[frames]() end
end
)";

// Frames 40-66: a slow drag up by 250 (the screenshot at 66); frames 80-82: a
// 400-pixel jump in one frame and a release that flings on.
const char* DRAGS = "40 down 180 200\n41 move 180 220\n"
                    "42 move 180 230\n43 move 180 240\n44 move 180 250\n45 move 180 260\n46 move 180 270\n"
                    "47 move 180 280\n48 move 180 290\n49 move 180 300\n50 move 180 310\n51 move 180 320\n"
                    "52 move 180 330\n53 move 180 340\n54 move 180 350\n55 move 180 360\n56 move 180 370\n"
                    "57 move 180 380\n58 move 180 390\n59 move 180 400\n60 move 180 410\n61 move 180 420\n"
                    "62 move 180 430\n63 move 180 440\n64 move 180 450\n65 move 180 460\n66 move 180 470\n"
                    "67 up 180 470\n"
                    "80 down 180 150\n81 move 180 170\n82 move 180 570\n83 up 180 570\n";

// Drives the list in two ways in one run: first the drags from the input file, then the script's
// own steps from its frame 150 on. The script takes the scroll offset as the content's y minus
// 200, because the content's top lies 200 above the middle of the 400-high viewport when nothing
// is scrolled. Level n then covers the stretch from (n - 1) * 100 to n * 100 below the content's
// top.
TEST_F(LevelListGame, TenThousandLevelsScrollByDragsAndByIndexWithEveryViewOnItsLevel) {
    tmp.Write("drags.txt", DRAGS);
    // The 400 frames are only an upper bound; the script quits by itself in its step 200. The
    // screenshot is taken at the last move of the slow drag, before the release, so no fling has
    // shifted the list yet.
    auto r = Run(LIST_GAME, "--frames 400 --input " + Shot("drags.txt") + " --screenshot 66:" + Shot("list.png"));
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The script's checks print only when they fail, so this one search covers all frames. It
    // would also pass if no check had run, which is why the count of checks is tested further
    // down.
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("@Levels (InfiniteScroll)"), std::string::npos) << "the view's description, logged";
    EXPECT_NE(r.out.find("first offset 0"), std::string::npos) << r.out;
    // InfiniteScrollTo counts from 0 and the levels from 1: index 4999 is level 5000, whose top
    // lies 4999 * 100 = 499900 below the content's top.
    EXPECT_NE(r.out.find("offset 499900"), std::string::npos) << "level 5000 at the top";
    // Index 20000 does not exist, so the offset stops where the content ends: 10000 * 100 high,
    // less the 400 of the viewport, is 999600.
    EXPECT_NE(r.out.find("offset 999600"), std::string::npos) << "past the end: the last level at the bottom";
    EXPECT_NE(r.out.find("offset 0\n"), std::string::npos) << "before the start: the first at the top";
    auto at = r.out.find("checked ");
    ASSERT_NE(at, std::string::npos) << r.out;
    int checkedFrames = 0, views = 0, recycled = 0;
    // A result of 3 means that all three numbers were read; with fewer, the comparisons below
    // would use the zeros set above.
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "checked %d views %d recycled %d", &checkedFrames, &views, &recycled), 3);
    // When the line is printed, visible() has run once at the start, once in each of 200 frames
    // and once more in each of three scroll steps, which makes 204.
    EXPECT_GE(checkedFrames, 200);
    // The viewport is 400 high and an item 100, so at most five items show at once, the first and
    // last of them cut. The sixth is the one spare view. Showing the 10,000 levels must not create
    // more.
    EXPECT_LE(views, 6) << "views are reused: never more than fit at once, and one more";
    // Guards the other side: few views would also be seen in a list that never moved, but then
    // nothing would have been recycled.
    EXPECT_GT(recycled, 20);

    // At frame 66 the list is 250 up: level 3 (tile 480..560) is cut at the
    // viewport's top edge 520, level 7 (tile 80..160) at its bottom edge 120.
    auto image = platform::ReadPng((tmp / "list.png").string());
    // Fatal, because At does not check its coordinates and would read at wrong places in an image
    // of another width.
    ASSERT_EQ(image.width, 360);
    // The colours of the templates in bytes: 0.2 of 255 is 51, so the list's panel is 51 red and
    // the background 51 blue.
    const glm::ivec3 tile(0, 255, 0), panel(51, 0, 0), background(0, 0, 51);
    // A height counted from the bottom of the screen and the colour expected there. The pairs at
    // 510 and 540 and at 130 and 100 each lie on one tile's stretch but on two sides of a viewport
    // edge, so they show the mask at work.
    struct Sample {
        int y;
        glm::ivec3 colour;
        const char* what;
    } samples[] = {
        {510, tile, "level 3 inside the viewport"},  {540, background, "level 3 above the viewport, masked"},
        {475, panel, "the gap between levels 3 and 4"}, {420, tile, "level 4"},
        {130, tile, "level 7 inside the viewport"},   {100, background, "level 7 below the viewport, masked"},
    };
    // The column 310 is inside the tiles, which span 40 to 320, and to the right of the labels,
    // which end at 180, so no letter can change the colour.
    for (const auto& s : samples) EXPECT_EQ(At(image, 310, s.y), s.colour) << s.what;
}

// Calls the list and 3D-view functions with missing parts, failing callbacks and unknown objects
// in one script. Each call has to leave the script running, and the log has to say what was wrong
// where a message is expected.
TEST_F(LevelListGame, TheListFunctionsEdges) {
    // Has to come before Run, because the game reads the template from its folder when it starts.
    WriteItem("");  // an item template without a LuaBehaviour
    // The content's height shows which item sizes were used. Three items of 80 give 240. In the
    // next round the function gets indices from 0: items 0 and 3 give 30 each, item 1 raises an
    // error and item 2 returns a width only, so both fall back to the default 100, and the sum is
    // 260. With nil as the function, two default items make 200. Only the count given as a word is
    // expected to raise an error, so that call alone is wrapped in pcall.
    auto r = Run(WithScreen("LevelSelect", R"(
    local updates = 0
    b:SetInfiniteScrollItemName(ID.Levels, "LevelItem")
    b:SetInfiniteScrollOnItemUpdate(ID.Levels, function() updates = updates + 1 end)
    b:SetInfiniteScrollAdjustItemSizeFunc(ID.Levels, function(view, index)
      check("size gets the table", view == View)
      return 200, 80
    end)
    b:SetInfiniteScrollItemCount(ID.Levels, 3)
    check("no update without the item's behaviour", updates == 0, updates)
    -- Item sizes 200 x 80: the content is 240 high.
    local _, ch = b:GetWidthHeight(ID.Content)
    check("every item 200 x 80", ch == 240, ch)
    b:SetInfiniteScrollAdjustItemSizeFunc(ID.Levels, function(view, index)
      if index == 1 then error("no size for " .. index) end
      if index == 2 then return 50 end
      return 300, 30
    end)
    b:SetInfiniteScrollItemCount(ID.Levels, 4)
    _, ch = b:GetWidthHeight(ID.Content)
    check("a failing size call takes the default", ch == 30 + 100 + 100 + 30, ch)
    b:SetInfiniteScrollAdjustItemSizeFunc(ID.Levels, nil)
    b:SetInfiniteScrollItemCount(ID.Levels, 2)
    _, ch = b:GetWidthHeight(ID.Content)
    check("nil: the default size", ch == 200, ch)

    -- Forty items 10 high: more views than the pool holds, and the template is missing.
    b:SetInfiniteScrollAdjustItemSizeFunc(ID.Levels, function() return 300, 10 end)
    b:SetInfiniteScrollItemName(ID.Levels, "Missing")
    b:SetInfiniteScrollItemCount(ID.Levels, 50)
    check("a missing template leaves the list standing", true)
    b:SetInfiniteScrollItemCount(ID.NoList, 5)
    b:UpdateInfiniteScroll(ID.NoList, true)
    b:InfiniteScrollTo(123456789, 1)
    local bad = pcall(b.SetInfiniteScrollItemCount, b, ID.Levels, "many")
    check("a count that is not a number is an error", not bad)

    b:SetUI3DCamera(ID.Preview, "PlainObject")
    b:SetUI3DCamera(ID.Preview, "NoSuchObject")
    b:SetUI3DCamera(ID.Preview, nil)
    b:SetUI3DCamera(ID.NoList, "PlainObject")
    b:RenderUI3D(ID.Preview)
    LuaBehaviour_UI3D.RenderUI3D(b, ID.NoList)
    check("done", true)
    Application.Quit()
)"));
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The messages are looked for in both streams together, so it does not matter which of the two
    // a message goes to.
    std::string all = r.out + r.err;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    // The absence of "FAILED" would also hold for a script that broke off early. These lines show
    // that the checks were reached, and "ok done" that the script ran past its last call.
    for (const char* line : {"ok no update without the item's behaviour", "ok every item 200 x 80",
                             "ok a failing size call takes the default", "ok nil: the default size",
                             "ok a count that is not a number is an error",
                             "ok a missing template leaves the list standing", "ok done"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // One message for each view made from the template without a behaviour. In the first round all
    // three items are made at once, because their 240 fit into the viewport of 400.
    EXPECT_GE(Count(all, "LevelItem(Clone)不包含LuaBehaviour组件!!!"), 3) << all;
    // The item's number in the message is the index the function was given, and the error text
    // raised by the script is passed on, as the next check shows.
    EXPECT_NE(all.find("InfiniteScroll @Levels: the item size function failed for item 1: "), std::string::npos)
        << all;
    EXPECT_NE(all.find("no size for 1"), std::string::npos) << all;
    // A width alone is not enough: for item 2 the function returned just 50, so the whole size is
    // replaced by the default.
    EXPECT_NE(all.find("InfiniteScroll @Levels: the item size function gave no width and height for item 2; "
                       "using the default"),
              std::string::npos)
        << all;
    // The number of the item is left open, as the missing template may be noticed at any of them.
    EXPECT_NE(all.find("InfiniteScroll @Levels: CreateItem gave no view for item "), std::string::npos) << all;
    EXPECT_NE(all.find("item template 'Missing': "), std::string::npos) << all;
    // An id that belongs to no object is logged with its number and does not raise an error in the
    // script.
    EXPECT_NE(all.find("没有找到id为123456789的sceneObject"), std::string::npos) << all;
}

}  // namespace
}  // namespace slidekit::testing
