// Building the bar at the start of play, its frame step, and unlocking items by kind.
#include "bar/BarManager.h"

#include "bar/BarGuideMend.h"
#include "bar/BarGuideStage.h"

#include "bar/Bar.h"
#include "data/PlayerDataManager.h"
#include "framework/MyDebuger.h"
#include "framework/SoundSystem.h"
#include "guide/GuideManager.h"
#include "input/CameraMove.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/Time.h"
#include "service/Cashier.h"
#include "service/DanceSystem.h"
#include "service/GoldBox.h"
#include "service/Player.h"
#include "service/PlotSystem.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/UnlockSwitch.h"
#include "service/Waiter.h"
#include "service/Wine.h"
#include "service/WineSystem.h"

namespace {

constexpr std::int32_t kBarDebugGold = 1000000;

// The order in which the bar's parts are stored, after the player record.
constexpr int kBarSavePlots = 10;
constexpr int kBarSaveWineSystem = 20;
constexpr int kBarSaveDance = 30;
constexpr int kBarSaveGoldPiles = 40;

// Shows each item locked or unlocked as its part says; an item its part does not know stays locked (the part
// logged it).
template <typename Model>
void BarInitModels(const std::vector<Model*>& models, UnlockPart& part) {
    for (Model* model : models) {
        if (model == nullptr) continue;
        const PartInfo* info = part.GetPartInfo(model->TemplateId);
        model->Init(info != nullptr && info->isUnlock);
    }
}

std::size_t BarHiredCount(WineSystem& wineSystem, UpgradeType type, std::size_t available) {
    const UpgradeInfo* info = wineSystem.GetUpgradeInfo(type);
    const std::int32_t n = info != nullptr ? TruncateResult(info->upgradeData.result) : 0;
    return std::min(available, static_cast<std::size_t>(std::max(n, 0)));
}

}  // namespace

BarManager::BarManager() = default;

BarManager::~BarManager() {
    // The player data outlives the bar within a world's teardown; its hook must not reach a freed bar.
    if (PlayerDataManager::HasInstance()) PlayerDataManager::instance().barProgress.IsUnlockFirstDesk = nullptr;
}

void BarManager::OnInit() {
    platform::GameObject* barObject = platform::GameObject::Find("Bar");
    bar_ = barObject != nullptr ? barObject->GetComponent<Bar>() : nullptr;
    if (bar_ == nullptr) {
        // Without the bar scene there is nothing to build; the rest of the game runs on.
        MyDebuger::LogWarning("场景中没有Bar");
        return;
    }

    plotSystem_ = std::make_unique<PlotSystem>();
    std::vector<Waiter*> waiters = bar_->waiters;
    wineSystem_ = std::make_unique<WineSystem>(std::move(waiters), bar_->player, bar_->cashiers);
    danceSystem_ = std::make_unique<DanceSystem>(static_cast<std::int32_t>(bar_->danceSeats.size()));
    propSystem_ = std::make_unique<PropSystem>();
    // The tutorial's steps show their markers in this bar.
    GuideManager::instance().SetStage(std::make_unique<BarGuideStage>());
    // Before anything below reads the steps: a stored bar may be further on than the guide's record says.
    BarMendGuideFromParts(*wineSystem_, *danceSystem_);

    PlayerDataManager& data = PlayerDataManager::instance();
    data.barProgress.IsUnlockFirstDesk = [] {
        return BarManager::HasInstance() && BarManager::instance().wineSystem() != nullptr &&
               BarManager::instance().wineSystem()->IsUnlockFirstDesk();
    };
    data.RegisterPartSaver(kBarSavePlots, [] {
        if (BarManager::HasInstance() && BarManager::instance().plotSystem() != nullptr)
            BarManager::instance().plotSystem()->SaveData();
    });
    data.RegisterPartSaver(kBarSaveWineSystem, [] {
        if (BarManager::HasInstance() && BarManager::instance().wineSystem() != nullptr)
            BarManager::instance().wineSystem()->SaveData();
    });
    data.RegisterPartSaver(kBarSaveDance, [] {
        if (BarManager::HasInstance() && BarManager::instance().danceSystem() != nullptr)
            BarManager::instance().danceSystem()->SaveData();
    });
    // Gold on its way to the display is the player's before the record is taken; the piles are stored.
    data.RegisterBeforeSave([] { goldpiles::CreditGoldInFlight(); });
    data.RegisterPartSaver(kBarSaveGoldPiles, [] {
        if (BarManager::HasInstance() && BarManager::instance().bar() != nullptr)
            goldpiles::Save(*BarManager::instance().bar());
    });

    if (platform::GameObject* cameraObject = platform::GameObject::Find("Main Camera")) {
        mainCamera_ = cameraObject->GetComponent<platform::Camera>();
        cameraMove_ = &cameraObject->AddComponent<CameraMove>();
        cameraMove_->SetPlayer(bar_->player != nullptr ? &bar_->player->gameObject() : nullptr);
        cameraMove_->ChangeCamerFOV();
    } else {
        MyDebuger::LogWarning("场景中没有Main Camera");
    }

    if (bar_->checkOutGoldBox != nullptr) bar_->checkOutGoldBox->Init(nullptr);

    // A step under way has already put its switch or station in the bar; the guide restores only the markers of
    // the first step under way, so a later one must find them here.
    GuideManager& guide = GuideManager::instance();
    if (guide.GetGuideState(GuideDefine::UpgradePlayer) != GuideState::Ready && bar_->upgradeSwitch != nullptr) {
        bar_->upgradeSwitch->gameObject().SetActive(true);
    }

    if (bar_->player != nullptr) bar_->player->Init();
    const std::size_t waiterCount = BarHiredCount(*wineSystem_, UpgradeType::WaiterCount, bar_->waiters.size());
    for (std::size_t i = 0; i < waiterCount; ++i) {
        if (bar_->waiters[i] != nullptr) bar_->waiters[i]->Init();
    }
    const std::size_t cashierCount = BarHiredCount(*wineSystem_, UpgradeType::CashierCount, bar_->cashiers.size());
    for (std::size_t i = 0; i < cashierCount; ++i) {
        if (bar_->cashiers[i] != nullptr) bar_->cashiers[i]->Init();
    }

    BarInitModels(bar_->plots, plotSystem_->plotPart());
    // Before the guide reaches the first station, the stations stay as the scene has them.
    if (guide.GetGuideState(GuideDefine::GotWine) != GuideState::Ready) {
        BarInitModels(bar_->wines, wineSystem_->winePart());
    }
    BarInitModels(bar_->wineSeats, wineSystem_->seatPart());
    BarInitModels(bar_->danceSeats, danceSystem_->seatPart());
    goldpiles::Restore(*bar_);

    bar_->OpenDoor();
    Framework::SoundSystem::instance().Play(SoundDefine::BGM, 1.0f, true);
    Singleton::OnInit();
}

void BarManager::OnUpdate() {
    PlayerDataManager::instance().OnPlayTime(platform::Time::deltaTime());
    if (platform::Input::GetKeyDown(platform::Key::F12)) {
        PlayerDataManager::instance().ChangeCurrency(CurrencyType::Gold, kBarDebugGold);
    }
    if (wineSystem_ != nullptr) wineSystem_->OnUpdate();
    if (bar_ != nullptr) {
        if (bar_->player != nullptr) bar_->player->OnUpdate();
        if (bar_->upgradeSwitch != nullptr) bar_->upgradeSwitch->OnUpdate();
        for (Waiter* waiter : bar_->waiters) {
            if (waiter != nullptr) waiter->OnUpdate();
        }
        for (Cashier* cashier : bar_->cashiers) {
            if (cashier != nullptr && !cashier->isLocked) cashier->ScanGold();
        }
        for (Wine* wine : bar_->wines) {
            if (wine != nullptr) wine->OnUpdate();
        }
    }
    Singleton::OnUpdate();
}

void BarManager::UnlockPart(UnlockType unlockType, std::int32_t id) {
    switch (unlockType) {
        case UnlockType::Plot: UnlockPlot(id); break;
        case UnlockType::Wine: UnlockWine(id); break;
        case UnlockType::WineSeat: UnlockWineSeat(id); break;
        case UnlockType::DanceSeat: UnlockDanceSeat(id); break;
        default: break;
    }
}

void BarManager::UnlockPlot(std::int32_t id) {
    if (plotSystem_ != nullptr) plotSystem_->plotPart().UnlockPartById(id);
}
void BarManager::UnlockWine(std::int32_t id) {
    if (wineSystem_ != nullptr) wineSystem_->winePart().UnlockPartById(id);
}
void BarManager::UnlockWineSeat(std::int32_t id) {
    if (wineSystem_ != nullptr) wineSystem_->seatPart().UnlockPartById(id);
}
void BarManager::UnlockDanceSeat(std::int32_t id) {
    if (danceSystem_ != nullptr) danceSystem_->seatPart().UnlockPartById(id);
}
