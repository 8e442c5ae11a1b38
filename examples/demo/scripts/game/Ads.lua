-- The demo's ads: an interstitial between levels and a rewarded video that
-- pays for a hint, from the AdMob channel (the network's published test
-- units). `slidekit run` serves them from its simulated network (--ads-sim).
local Ads = { interstitialDone = nil, rewardDone = nil, rewarded = false }

local APP_ID = "ca-app-pub-3940256099942544~3347511713"
local INTERSTITIAL = "between_levels"
local REWARDED = "hint"

function Ads.Init()
    local ads = Modules.adsManager
    ads:AddEventListener(Ads.OnAd, Ads)
    ads:AddChannel("AdmobChannel", APP_ID, nil,
        { [INTERSTITIAL] = "ca-app-pub-3940256099942544/1033173712" },
        { [REWARDED] = "ca-app-pub-3940256099942544/5224354917" })
    ads:InitAllChannel()
    ads:RequestInterstitial(INTERSTITIAL)
    ads:RequestRewardedVideo(REWARDED)
end

-- Shows the interstitial when one is loaded and calls `done` when it has
-- closed; without one `done` runs at once, so the game never waits on the network.
function Ads.BetweenLevels(done)
    if Modules.adsManager:TryShowInterstitial(INTERSTITIAL) then
        print("demo: interstitial shown")
        Ads.interstitialDone = done
    else
        print("demo: no interstitial ready")
        done()
    end
end

-- Shows a rewarded video; `paid` runs once the player has earned the reward.
-- False when no video is ready.
function Ads.PayForHint(paid)
    if Ads.rewardDone then return true end
    if not Modules.adsManager:TryShowRewardedVideo(REWARDED) then
        print("demo: no rewarded video ready")
        return false
    end
    print("demo: rewarded video shown")
    Ads.rewardDone = paid
    return true
end

function Ads:OnAd(adType, event, id, param)
    if adType == AdType.Interstitial and (event == AdEvent.Closed or event == AdEvent.FaildedToLoad) then
        local done = self.interstitialDone
        if not done then return end
        -- a shown ad is gone: the next one loads for the next break
        self.interstitialDone = nil
        print("demo: interstitial closed")
        done()
    elseif adType == AdType.RewardVideo and event == AdEvent.EarnedReward then
        local paid = self.rewardDone
        self.rewardDone = nil
        print("demo: reward earned")
        if paid then paid() end
    elseif adType == AdType.RewardVideo and (event == AdEvent.Closed or event == AdEvent.FaildedToShow) then
        if self.rewardDone then print("demo: rewarded video closed without the reward") end
        self.rewardDone = nil
    end
end

return Ads
