#pragma once
// The ad units a channel creates, one per placement id: each loads, shows and
// reloads that placement's ads and raises its events through Event.
#include "ads/AdTypes.h"

namespace slidekit::ads {

class IBanner {
public:
    virtual ~IBanner() = default;
    virtual AdEventCallback Event() const = 0;
    virtual void SetEvent(AdEventCallback event) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Request() = 0;
    // A banner asked to show before its ad arrived shows when the ad arrives.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Releases the native view; a later Request loads it again.
    virtual void Destroy() = 0;
};

class IIterstitial {
public:
    virtual ~IIterstitial() = default;
    virtual AdEventCallback Event() const = 0;
    virtual void SetEvent(AdEventCallback event) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Request() = 0;
    virtual void Show() = 0;
};

class IRewardedVideo {
public:
    virtual ~IRewardedVideo() = default;
    virtual AdEventCallback Event() const = 0;
    virtual void SetEvent(AdEventCallback event) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Request() = 0;
    virtual void Show() = 0;
};

}  // namespace slidekit::ads
