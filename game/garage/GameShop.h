// GameShop: the shop popup. Three pages in a paged view: characters (36), the magnet and
// shield upgrades (six levels each) and the burnout effects (14), bought with coins and
// selected by tapping. Opens on the upgrades page; the tabs jump between the pages.
#pragma once

#include <array>

#include "game/popups/PopupBase.h"

namespace eng {
namespace ui {
class PageView;
class ScrollView;
}
}  // namespace eng

class GameShop : public PopupBase {
public:
    static constexpr int kPriceTag = 3;
    static constexpr int kPipTagBase = 10;
    static constexpr const char* kPipFull = "new-gui-export-6_0001_Layer-116-copy-3";
    static constexpr const char* kPipEmpty = "new-gui-export-6_0000_Layer-116-copy-4";

    static GameShop* open(LHScene* host);

    void SelectUI(eng::ui::Button* tab);
    void page1UI(eng::ui::Button* sender);
    void page2UI(eng::ui::Button* sender);
    void page3UI(eng::ui::Button* sender);
    static int getUpgradePrice(int n) ;

    eng::ui::PageView* getPageView() const { return pageView_; }
    eng::ui::Button* getTab(int k) const { return tabs_[k - 1]; }
    eng::ui::Button* getCharacterButton(int n) const;
    eng::ui::Button* getEffectButton(int n) const;
    eng::ui::Button* getUpgradeButton(int tag) const { return upgrades_[tag - 1]; }
    eng::ui::Button* getSelectedCharButton() const { return selectedCharButton_; }
    eng::ui::Button* getSelectedEffectButton() const { return selectedEffectButton_; }

private:
    GameShop() = default;
    bool init(LHScene* host);
    eng::Size pageSize() const;
    eng::ui::ScrollView* gridPage(int columns, int first, int last, bool characters);
    eng::ui::Button* itemButton(int n, bool characters);
    eng::ui::Widget* upgradesPage();
    void showTab(int k);
    void notEnoughCoins();
    // Buys or selects a character or an effect.
    void pickItem(eng::ui::Button* sender, bool characters);

    eng::ui::PageView* pageView_ = nullptr;
    std::array<eng::ui::Button*, 3> tabs_{};
    std::array<eng::ui::Button*, 2> upgrades_{};
    eng::ui::ScrollView* characterPage_ = nullptr;
    eng::ui::ScrollView* effectPage_ = nullptr;
    eng::ui::Button* selectedCharButton_ = nullptr;
    eng::ui::Button* selectedEffectButton_ = nullptr;
};
