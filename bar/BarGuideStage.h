// The tutorial's markers in the bar: the wines handed to the player and the guests seated for the first steps,
// the arrows over what a step is about and the camera moves to it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "guide/GuideStage.h"
#include "platform/core/Math.h"

class ArrowBase;
class Guest;

class BarGuideStage final : public GuideStage {
public:
    ~BarGuideStage() override;

    void Show(std::string_view step) override;
    void Clear(std::string_view step) override;
    std::size_t TargetsOf(std::string_view step, std::span<platform::Vector3> out) const override;

    // The guests the last guest-making step (DrinkWine or OrderWine) brought in; SendWine points at them.
    Guest* guest1 = nullptr;
    Guest* guest2 = nullptr;
    // The arrows each step has out. Steps may overlap (GotWine with UpgradePlayer), so each step returns only its
    // own, and only once.
    const std::vector<ArrowBase*>& ArrowsOf(std::string_view step) const;

private:
    void PointAt(std::string_view step, platform::Vector3 position);
    static void MoveCameraTo(platform::Vector3 position);

    std::map<std::string, std::vector<ArrowBase*>, std::less<>> arrows_;
};
