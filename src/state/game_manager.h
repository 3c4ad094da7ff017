#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/math.h"

namespace engine {
class GameObject;
}

namespace game {

/// The process-wide game-state record: plain data, never saved, created at the first entry
/// into the main menu and kept for the rest of the run. Only `GA_isInitialized` is consulted
/// (the menu sets it before it initialises analytics); every other field keeps its initial value.
class GameManager final {
public:
    /// The record, created with its initial values on first use.
    static GameManager& Instance();
    /// Forgets the record so the next Instance() starts a fresh one (a new run of the app).
    static void resetForTests();

    bool b_FirstTimeGame = false;
    bool b_IsFirstTime = false;
    bool b_ratingDialogShown = false;
    bool b_OneDirtDone = false;
    bool b_TwoDirtDone = false;
    bool b_ThreeDirtDone = false;
    bool b_FourDirtDone = false;
    bool b_FiveDirtDone = false;
    bool b_SixDirtDone = false;
    bool b_DirstCompleted = false;
    bool b_SecondTyreDone = false;
    bool b_ThirdTyreDone = false;
    bool b_FirstTyreDone = false;
    bool b_AllTyreDone = false;
    bool b_SoapFirstPos = false;
    bool b_SoapCompleted = false;
    bool b_SoapUpdateStopper = false;
    bool b_WaterShowerDone = false;
    bool b_WaterShowerFirst = false;
    bool b_WaterCompleted = false;
    bool b_TowelDone = false;
    bool b_TowelCompleted = false;
    bool b_ShinerDone = false;
    bool b_ShinerCompleted = false;
    bool b_CrackFirstDone = false;
    bool b_CrackSecondDone = false;
    bool b_AllCrackDone = false;
    bool b_ExitDialogEnable = false;
    bool b_BtnEnabled = false;
    bool GA_isInitialized = false;
    engine::Vector3 v_LastPosition{0, 0, 0};
    engine::Vector3 v_CurrentPosition{0, 0, 0};
    std::int32_t i_TruckNo = 1;
    std::int32_t i_TruckColorNo = 3;
    std::int32_t i_SelectedCar = 1;
    std::int32_t i_SelectedColor = 1;
    std::int32_t i_SelectedSticker = 0;
    std::int32_t i_SelectedAddon = 0;
    std::int32_t i_SelectedLight = 0;
    std::int32_t i_SelectedTyre = 1;
    std::int32_t i_SelectedSmiley = 0;
    std::int32_t i_SelectedBg = 0;
    float f_StickerX = 0;
    float f_StickerY = 0;
    float f_SmileyX = 0;
    float f_SmileyY = 0;
    float f_AddonX = 0;
    float f_AddonY = 0;
    float f_SoapDummyValue = 0;
    float f_ShowerDummyValue = 0;
    std::string s_DialogObjectName;
    bool isCarrotEnabled = false;
    engine::GameObject* HandObject = nullptr;

private:
    GameManager() = default;
};

}  // namespace game
