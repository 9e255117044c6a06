// Names of the messenger's events.
#pragma once

struct EventDefine {
    static constexpr const char* LOADING = "LOADING";                       // float: loading progress 0..1
    static constexpr const char* OWNED_GOLD_INFO = "OWNED_GOLD_INFO";       // int: gold now owned
    static constexpr const char* Refresh_Upgrade_UI = "REFRESH_UPGRADE_UI"; // UpgradeInfo: the upgrade just bought
    static constexpr const char* Player_Progress = "PLAYER_PROGRESS";       // bool: show, float: fill 0..1
    static constexpr const char* Show_Toast = "SHOW_TOAST";                 // int: language id of a short message
};
