/*
 * Fixes the text of every message name at compile time and offers the same names as a table that
 * can be walked. A sender and a listener meet only through this text: MessageBase uses it as the
 * key of a listener chain, so two names that differ in one letter are two separate chains. Nothing
 * here registers or sends anything, and nothing records which arguments a message carries.
 */
#pragma once
// The message names the system defines. Each text equals its constant's name,
// except UpGradeCarComplete, whose text is "UpGradeCarComplate": listeners and
// senders must both use the constant.
#include <array>
#include <string_view>
#include <utility>

namespace slidekit::core {

// Holds only static constants, so no object of it is needed. Static constexpr members are
// implicitly inline, which lets many source files include the header without duplicate
// definitions. Each view points at a string literal, which lives as long as the program, so a
// constant may be stored or passed on freely. A misspelt constant fails to compile, while a
// misspelt literal would simply name a chain that nobody else uses.
struct MessageType {
    static constexpr std::string_view OpenView = "OpenView";
    static constexpr std::string_view CloseView = "CloseView";
    static constexpr std::string_view ChangedLanguageType = "ChangedLanguageType";
    static constexpr std::string_view ShowTips = "ShowTips";
    static constexpr std::string_view DebugLog = "DebugLog";
    static constexpr std::string_view AddBuff = "AddBuff";
    static constexpr std::string_view RemoveBuff = "RemoveBuff";
    static constexpr std::string_view ShowBanner = "ShowBanner";
    static constexpr std::string_view HideBanner = "HideBanner";
    static constexpr std::string_view ShowInters = "ShowInters";
    static constexpr std::string_view ShowReward = "ShowReward";
    static constexpr std::string_view RemoveAd = "RemoveAd";
    static constexpr std::string_view ShowLeaderboard = "ShowLeaderboard";
    static constexpr std::string_view ShowAchievement = "ShowAchievement";
    static constexpr std::string_view UnlockAchievement = "UnlockAchievement";
    static constexpr std::string_view PointerDown = "PointerDown";
    static constexpr std::string_view PointerUp = "PointerUp";
    // The hub compares whole names, so sending Turn does not reach listeners of SharpTurn,
    // AutoTurn or StartTurn, although their texts all end in the same word.
    static constexpr std::string_view Turn = "Turn";
    static constexpr std::string_view SharpTurn = "SharpTurn";
    static constexpr std::string_view StartLevel = "StartLevel";
    static constexpr std::string_view StartNextLevel = "StartNextLevel";
    static constexpr std::string_view InitMap = "InitMap";
    static constexpr std::string_view SetPlayer = "SetPlayer";
    static constexpr std::string_view LoadGame = "LoadGame";
    static constexpr std::string_view StartGame = "StartGame";
    static constexpr std::string_view EndGame = "EndGame";
    static constexpr std::string_view MapLoadComplete = "MapLoadComplete";
    static constexpr std::string_view PlayerLoadComplete = "PlayerLoadComplete";
    static constexpr std::string_view SetCameraTarget = "SetCameraTarget";
    static constexpr std::string_view RestartLevel = "RestartLevel";
    static constexpr std::string_view CarCollision = "CarCollision";
    static constexpr std::string_view PlayerRevive = "PlayerRevive";
    // A separate name from RemoveBuff: sending one does not call the listeners of the other.
    static constexpr std::string_view RemoveAllBuff = "RemoveAllBuff";
    static constexpr std::string_view AutoTurn = "AutoTurn";
    static constexpr std::string_view CreatedNewMapItem = "CreatedNewMapItem";
    static constexpr std::string_view RotateCamera = "RotateCamera";
    static constexpr std::string_view ShakeCamera = "ShakeCamera";
    static constexpr std::string_view SelectCar = "SelectCar";
    // The capital G is part of the text, and the comparison respects case: "UpgradeCar" would be a
    // different message.
    static constexpr std::string_view UpGradeCar = "UpGradeCar";
    static constexpr std::string_view UnlockCar = "UnlockCar";
    static constexpr std::string_view StartTurn = "StartTurn";
    // A listener added under the literal "UpGradeCarComplete" is never called by a send through
    // this constant, because the two texts differ in one letter. In ALL this is the one entry
    // whose two halves are not equal.
    static constexpr std::string_view UpGradeCarComplete = "UpGradeCarComplate";
    static constexpr std::string_view DestroyMapItem = "DestroyMapItem";
    static constexpr std::string_view BlurForce = "BlurForce";
    static constexpr std::string_view AddTreeScore = "AddTreeScore";
    static constexpr std::string_view Vibration = "Vibration";
    static constexpr std::string_view PickUpProp = "PickUpProp";
    static constexpr std::string_view FinishGame = "FinishGame";
    // A constant added after this one also needs a row in ALL and a higher array size, now 49 for
    // 49 constants. Raising the size without adding the row still compiles and leaves a last pair
    // of two empty texts; adding the row without raising the size does not compile.
    static constexpr std::string_view ReceiveReward = "ReceiveReward";

    // (constant name, message text) of every constant, in declaration order.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 49> ALL{{
        {"OpenView", OpenView},
        {"CloseView", CloseView},
        {"ChangedLanguageType", ChangedLanguageType},
        {"ShowTips", ShowTips},
        {"DebugLog", DebugLog},
        {"AddBuff", AddBuff},
        {"RemoveBuff", RemoveBuff},
        {"ShowBanner", ShowBanner},
        {"HideBanner", HideBanner},
        {"ShowInters", ShowInters},
        {"ShowReward", ShowReward},
        {"RemoveAd", RemoveAd},
        {"ShowLeaderboard", ShowLeaderboard},
        {"ShowAchievement", ShowAchievement},
        {"UnlockAchievement", UnlockAchievement},
        {"PointerDown", PointerDown},
        {"PointerUp", PointerUp},
        {"Turn", Turn},
        {"SharpTurn", SharpTurn},
        {"StartLevel", StartLevel},
        {"StartNextLevel", StartNextLevel},
        {"InitMap", InitMap},
        {"SetPlayer", SetPlayer},
        {"LoadGame", LoadGame},
        {"StartGame", StartGame},
        {"EndGame", EndGame},
        {"MapLoadComplete", MapLoadComplete},
        {"PlayerLoadComplete", PlayerLoadComplete},
        {"SetCameraTarget", SetCameraTarget},
        {"RestartLevel", RestartLevel},
        {"CarCollision", CarCollision},
        {"PlayerRevive", PlayerRevive},
        {"RemoveAllBuff", RemoveAllBuff},
        {"AutoTurn", AutoTurn},
        {"CreatedNewMapItem", CreatedNewMapItem},
        {"RotateCamera", RotateCamera},
        {"ShakeCamera", ShakeCamera},
        {"SelectCar", SelectCar},
        {"UpGradeCar", UpGradeCar},
        {"UnlockCar", UnlockCar},
        {"StartTurn", StartTurn},
        {"UpGradeCarComplete", UpGradeCarComplete},
        {"DestroyMapItem", DestroyMapItem},
        {"BlurForce", BlurForce},
        {"AddTreeScore", AddTreeScore},
        {"Vibration", Vibration},
        {"PickUpProp", PickUpProp},
        {"FinishGame", FinishGame},
        {"ReceiveReward", ReceiveReward},
    }};
};

}  // namespace slidekit::core
