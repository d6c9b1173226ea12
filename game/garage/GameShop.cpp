/*
 * Builds a shop popup of three pages (characters, magnet and shield upgrades, effects) and handles
 * what is bought there. Each item button carries its number as its tag, which the click handlers
 * read back. They take the current state from PlayerProgress, pay through Purchase::buy with a
 * callback that writes the new state, then update the tapped button in place instead of rebuilding
 * the page. Tabs and swipes both end in showTab(), which keeps the tab pictures in step with the
 * page.
 */
#include "game/garage/GameShop.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/platform/Device.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "game/garage/DataShared.h"
#include "game/garage/GarageTables.h"
#include "game/garage/PlayerProgress.h"
#include "game/garage/Purchase.h"
#include "game/levels/LHScene.h"
#include "game/popups/CoinDisplay.h"
#include "platform/Analytics.h"

namespace {

const eng::Color4B kGreen(29, 139, 94, 255);
const eng::Color4B kGrey(112, 112, 112, 255);
const eng::Color4B kBlack(0, 0, 0, 255);
// Tab k opens page kTabPage[k - 1]. The page listener in init() goes the other way with page + 1,
// so a new page order needs both changed.
constexpr int kTabPage[] = {0, 1, 2};

// The pattern must take exactly one int; output longer than 63 characters is cut.
std::string format(const char* pattern, int n) {
    char out[64];
    std::snprintf(out, sizeof out, pattern, n);
    return out;
}

eng::Sprite* frameSprite(const std::string& frame) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : eng::Sprite::create();
}

// A null button is skipped, because a tab may be missing from the layout and no item may be
// selected yet.
void setTexture(eng::ui::Button* button, const char* frame) {
    if (button) button->loadTextureNormal(frame, eng::ui::TextureResType::PLIST);
}

}  // namespace

GameShop* GameShop::open(LHScene* host) {
    auto* popup = new GameShop();
    if (!popup->init(host)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

// n is the level to be bought, not the one held. At level 6 the callers still ask for 7 to fill
// the price label.
int GameShop::getUpgradePrice(int n) { return GarageTables::shopUpgradePrice(n); }

bool GameShop::init(LHScene* host) {
    Look look{"ShopS", "ShopS.lhasset"};
    look.dimColor = eng::Color3B(50, 50, 100);
    look.dimStartOpacity = 0;
    look.dimOpacity = 240;
    look.closeOnOutsideTouch = false;
    if (!initPopup(host, look)) return false;
    eng::Node* banner = getBanner();
    const eng::Size bs = banner->getContentSize();

    pageView_ = eng::ui::PageView::create();
    pageView_->setContentSize(pageSize());
    pageView_->setPosition(eng::Vec2(bs.width / 19, bs.height / 19));
    pageView_->setName("ShopPages");
    characterPage_ = gridPage(3, 1, GarageTables::kCharacterCount, true);
    effectPage_ = gridPage(3, 1, GarageTables::kEffectCount, false);
    // The order of the addPage calls sets the page indices 0, 1 and 2 that the tabs and the
    // listener rely on.
    pageView_->addPage(characterPage_);
    pageView_->addPage(upgradesPage());
    pageView_->addPage(effectPage_);
    // Follows a swipe by changing only the tab pictures. showTab() never moves the pages, so this
    // cannot loop back into the page view.
    pageView_->addEventListener([this](eng::Ref*, eng::ui::PageView::EventType type) {
        if (type == eng::ui::PageView::EventType::TURNING) {
            const long page = pageView_->getCurrentPageIndex();
            if (page >= 0 && page <= 2) showTab(static_cast<int>(page) + 1);
        }
    });
    banner->addChild(pageView_, 5);
    // Laid out now, so that the pages have their places before the view moves to index 1, the
    // upgrades. showTab(2) below marks the matching tab.
    pageView_->forceDoLayout();
    pageView_->scrollToPage(1);

    bindButton(banner, "Exit", [this](eng::ui::Button*) {
        setBusy(true);
        closeLayer();
    });
    for (int k = 1; k <= 3; ++k) {
        tabs_[k - 1] = bindButton(banner, format("ShopB%i", k), [this](eng::ui::Button* tab) { SelectUI(tab); });
        if (!tabs_[k - 1]) continue;
        tabs_[k - 1]->setTag(k);
        // A row over the top of the pages: where the layout stacks them, the page view would
        // take every tap meant for a tab, or the tabs those meant for the upgrades.
        eng::ui::Button* tab = tabs_[k - 1];
        const float width = tab->getContentSize().width;
        // A tab takes at most a quarter of the banner's width: on a banner 800 wide, a tab of 250
        // is scaled to 0.8, or 200. The centres are 0.27 of the width apart, so neighbouring tabs
        // do not overlap.
        if (width > 0) tab->setScale(std::min(1.0f, bs.width / 4.0f / width));
        tab->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        tab->setPosition(eng::Vec2(bs.width * (0.17f + 0.27f * (k - 1)), bs.height - tab->getContentSize().height * tab->getScale() / 2 - 12));
        // Above the page view, which was added at order 5.
        tab->setLocalZOrder(10);
    }
    showTab(2);
    return true;
}

eng::Size GameShop::pageSize() const {
    // The pages end under the row of tabs.
    const eng::Size bs = getBanner()->getContentSize();
    return eng::Size(bs.width / 1.13f, bs.height / 1.15f);
}

eng::ui::ScrollView* GameShop::gridPage(int columns, int first, int last, bool characters) {
    const eng::Size page = pageSize();
    auto* view = eng::ui::ScrollView::create();
    view->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
    view->setContentSize(page);
    view->setScrollBarEnabled(true);
    view->setScrollBarWidth(4);
    view->setScrollBarPositionFromCorner(eng::Vec2(2, 2));
    view->setScrollBarColor(eng::Color3B(255, 255, 255));
    // Column c holds a run of consecutive items, top down, as the three boxes of the layout;
    // the scrolled height is what the longest column needs.
    const int count = last - first + 1;
    // Rounds up: 10 items in 3 columns give (10 + 2) / 3 = 4 per column, so the columns hold 4, 4
    // and 2.
    const int perColumn = (count + columns - 1) / columns;
    const float columnWidth = page.width / columns;
    std::vector<eng::ui::Button*> buttons;
    for (int n = first; n <= last; ++n) buttons.push_back(itemButton(n, characters));
    // The 0.9 is the scale that itemButton() sets, since the content size is unscaled. The first
    // button's height stands for all of them.
    const float itemHeight = buttons.empty() ? 0 : buttons.front()->getContentSize().height * 0.9f;
    // Never lower than the page, so a short list still starts at the top. With items 90 high and 4
    // rows the height is 10 + 100 * 4 = 410.
    const float height = std::max(page.height, 10 + (itemHeight + 10) * perColumn);
    view->setInnerContainerSize(eng::Size(page.width, height));
    for (int i = 0; i < count; ++i) {
        const int column = i / perColumn, row = i % perColumn;
        // Rows are counted down from the top edge: at height 410 with items 90 high, row 0 is
        // centred at 355 and row 3 at 55, which leaves a margin of 10 below it.
        buttons[i]->setPosition(eng::Vec2(columnWidth * (column + 0.5f), height - 10 - (itemHeight + 10) * row - itemHeight / 2));
        view->addChild(buttons[i], 1);
    }
    view->jumpToTop();
    return view;
}

eng::ui::Button* GameShop::itemButton(int n, bool characters) {
    const int selected = characters ? PlayerProgress::selectedCharacter() : PlayerProgress::selectedEffect();
    const bool owned = characters ? PlayerProgress::isCharacterUnlocked(n) : PlayerProgress::isEffectUnlocked(n);
    // Being selected wins over being owned, and an item that is neither gets the frame for sale.
    const char* frame = n == selected ? "S-PS" : owned ? "S-PU" : "S-PB";
    eng::ui::Button* button = eng::ui::Button::create(frame, "", "", eng::ui::TextureResType::PLIST);
    if (!button) button = eng::ui::Button::create();
    button->setTag(n);
    button->setName(format(characters ? "Char%i" : "Effect%i", n));
    button->setScale(0.9f);
    guardButton(button, [this, characters](eng::ui::Button* b) { characters ? page1UI(b) : page3UI(b); });
    const eng::Size bs = button->getContentSize();
    // Remembered so that pickItem() can turn this button back to the owned picture when another
    // item is chosen. It stays null when the selected number is not on the page.
    if (n == selected) (characters ? selectedCharButton_ : selectedEffectButton_) = button;
    if (n != selected && !owned) {
        const int price = characters ? GarageTables::characterPrice(n) : GarageTables::effectShownPrice(n);
        eng::Label* label = languageLabel(format("%i", price), bs.width / 5, kBlack);
        label->setPosition(bs.width / 1.8f, DataShared::getInstance()->fontFlag ? bs.height * 0.25f : bs.height / 4.5f);
        // The tag lets pickItem() find and remove the label after a purchase.
        label->setTag(kPriceTag);
        button->addChild(label, 5);
    }
    eng::Sprite* picture = frameSprite(format(characters ? "Char_%iS" : "PartCar_%i", n));
    // In the card's upper part, clear of the price.
    if (characters) picture->setScale(1.2f);
    picture->setPosition(bs.width / 2, bs.height / 1.6f);
    button->addChild(picture, 4);
    return button;
}

eng::ui::Widget* GameShop::upgradesPage() {
    auto* page = eng::ui::Layout::create();
    const eng::Size size = pageSize();
    page->setContentSize(size);
    const DataShared* shared = DataShared::getInstance();
    // Tag 1 is the magnet and tag 2 the shield; page2UI() tells them apart by this tag alone.
    for (int tag = 1; tag <= 2; ++tag) {
        const bool magnet = tag == 1;
        eng::ui::Button* button = eng::ui::Button::create(magnet ? "new-gui-export-3_0001_Layer-37-copy" : "new-gui-export-3_0000_Layer-38-copy",
                                                          "", "", eng::ui::TextureResType::PLIST);
        if (!button) button = eng::ui::Button::create();
        button->setTag(tag);
        button->setName(magnet ? "Magnet" : "Shield");
        guardButton(button, [this](eng::ui::Button* b) { page2UI(b); });
        const eng::Size s = button->getContentSize();
        // Centred on the page, one above the other under the tab row.
        button->setPosition(eng::Vec2(size.width / 2, size.height * (magnet ? 0.62f : 0.3f)));
        const int level = magnet ? PlayerProgress::magnetLevel() : PlayerProgress::shieldLevel();
        // Shows the price of the next level, in grey once level 6 is reached.
        eng::Label* price = languageLabel(format("%i", getUpgradePrice(level + 1)), s.width / 7, level >= 6 ? kGrey : kGreen);
        price->setPosition(s.width / 1.4f, s.height / 1.421f);
        price->setTag(kPriceTag);
        button->addChild(price, 5);
        for (int i = 0; i < 6; ++i) {
            eng::Sprite* pip = frameSprite(i < level ? kPipFull : kPipEmpty);
            // Six pips a pip and a half apart fit on the button.
            const float raw = pip->getContentSize().width;
            // A pip is at most 1/9.5 of the button's width. On a button 380 wide that is 40, so
            // the centres run from 40 to 340 in steps of 60 and the last pip ends at 360.
            if (raw > s.width / 9.5f) pip->setScale(s.width / 9.5f / raw);
            const float pw = raw * pip->getScale();
            pip->setPosition(pw + 1.5f * pw * i, s.height / 2.6f);
            // Pip i stands for level i + 1, so the pip to fill with the next purchase has the
            // current level as its index.
            pip->setTag(kPipTagBase + i);
            button->addChild(pip, 5);
        }
        eng::Label* caption = languageLabel(text(magnet ? "disMag" : "disSh"), s.width / 14, kBlack);
        const float captionWidth = caption->getContentSize().width;
        // Only a caption wider than 92% of the button is shrunk; shorter ones keep their size.
        if (captionWidth > s.width * 0.92f) caption->setScale(s.width * 0.92f / captionWidth);
        caption->setPosition(s.width / 2, shared->fontFlag ? s.height / 4.5f : s.height / 5.5f);
        button->addChild(caption, 5);
        if (level >= 6) button->setEnabled(false);
        page->addChild(button, 1);
        upgrades_[tag - 1] = button;
    }
    return page;
}

eng::ui::Button* GameShop::getCharacterButton(int n) const {
    // Gives null before the page exists, for a number without a button, and for a child that is
    // not a button.
    return characterPage_ ? dynamic_cast<eng::ui::Button*>(characterPage_->getInnerContainer()->getChildByTag(n)) : nullptr;
}

eng::ui::Button* GameShop::getEffectButton(int n) const {
    return effectPage_ ? dynamic_cast<eng::ui::Button*>(effectPage_->getInnerContainer()->getChildByTag(n)) : nullptr;
}

void GameShop::showTab(int k) {
    static const char* kOn[] = {"ShopB1", "ShopB2", "ShopB3"};
    static const char* kOff[] = {"ShopB1O", "ShopB2O", "ShopB3O"};
    for (int i = 0; i < 3; ++i) setTexture(tabs_[i], i == k - 1 ? kOn[i] : kOff[i]);
}

void GameShop::SelectUI(eng::ui::Button* tab) {
    const int k = tab->getTag();
    // Guards the table lookup below against a tag outside 1 to 3.
    if (k < 1 || k > 3) return;
    pageView_->setCurrentPageIndex(kTabPage[k - 1]);
    showTab(k);
}

void GameShop::notEnoughCoins() { eng::Device::showMessageBox(text("NotECoi"), text("NeedCoin")); }

// Shared by characters and effects: buys an item that is not owned and selects it at once, or just
// selects an owned one. The button pictures change only after the state was written, so every
// early return leaves them as they were.
void GameShop::pickItem(eng::ui::Button* sender, bool characters) {
    const int n = sender->getTag();
    // A reference to the member pointer, so the assignment at the end changes the popup's own
    // record of the selected button.
    eng::ui::Button*& selectedButton = characters ? selectedCharButton_ : selectedEffectButton_;
    const bool owned = characters ? PlayerProgress::isCharacterUnlocked(n) : PlayerProgress::isEffectUnlocked(n);
    const int selected = characters ? PlayerProgress::selectedCharacter() : PlayerProgress::selectedEffect();
    if (!owned) {
        const int price = characters ? GarageTables::characterPrice(n) : GarageTables::effectChargedPrice(n);
        // Checked before the event is logged, so an attempt without enough coins is not recorded
        // as a purchase.
        if (PlayerProgress::coins() < price) {
            notEnoughCoins();
            return;
        }
        Analytics::getInstance()->logEvent(characters ? "buy_avatar" : "buy_burnout",
                                           {{characters ? "avatar_id" : "burnout_id", format(characters ? "avatar_%i" : "burnout_%i", n)}});
        const bool bought = Purchase::buy(price, characters ? "buy_avatar" : "buy_burnout", [n, characters] {
            if (characters) {
                PlayerProgress::setSelectedCharacter(n);
                PlayerProgress::setCharacterUnlocked(n, true);
            } else {
                PlayerProgress::setSelectedEffect(n);
                PlayerProgress::setEffectUnlocked(n, true);
            }
        });
        // Purchase::buy can still refuse after the balance check; the price label and the old
        // selection then stay.
        if (!bought) return;
        sender->removeChildByTag(kPriceTag);
        CoinDisplay::refresh(getHost(), PlayerProgress::coins());
    } else if (n == selected) {
        // Tapping the selected item changes nothing.
        return;
    } else if (characters) {
        PlayerProgress::setSelectedCharacter(n);
    } else {
        PlayerProgress::setSelectedEffect(n);
    }
    // The old button must be redrawn before the pointer moves on; afterwards it could no longer be
    // reached here.
    setTexture(selectedButton, "S-PU");
    selectedButton = sender;
    setTexture(sender, "S-PS");
}

void GameShop::page1UI(eng::ui::Button* sender) { pickItem(sender, true); }
void GameShop::page3UI(eng::ui::Button* sender) { pickItem(sender, false); }

void GameShop::page2UI(eng::ui::Button* sender) {
    const bool magnet = sender->getTag() == 1;
    const int level = magnet ? PlayerProgress::magnetLevel() : PlayerProgress::shieldLevel();
    const int price = getUpgradePrice(level + 1);
    // At the top level nothing is charged, even if the handler is called while the button is
    // disabled.
    if (level >= GarageTables::kShopLevels) return;
    // The callback stores level + 1 from the captured value instead of reading the level again, so
    // the stored level matches the price paid and the pip filled below.
    const bool bought = Purchase::buy(price, magnet ? "upgrade_magnet" : "upgrade_shield", [magnet, level] {
        if (magnet) PlayerProgress::setMagnetLevel(level + 1);
        else PlayerProgress::setShieldLevel(level + 1);
    });
    // Unlike pickItem(), there is no balance check beforehand: a refusal by Purchase::buy is what
    // brings up the message.
    if (!bought) {
        notEnoughCoins();
    } else {
        if (auto* price = dynamic_cast<eng::Label*>(sender->getChildByTag(kPriceTag))) {
            // level is still the value from before the purchase. Going from 2 to 3, the label now
            // shows the price of level 4, which is level + 2.
            price->setString(format("%i", getUpgradePrice(level + 2)));
            if (level == 5) price->enableOutline(kGrey, 3);
        }
        // Going from level 2 to 3 fills the pip with index 2, the third one.
        if (auto* pip = dynamic_cast<eng::Sprite*>(sender->getChildByTag(kPipTagBase + level)))
            pip->setSpriteFrame(kPipFull);
        // Level 5 has just become 6, the last one, so the button is switched off as upgradesPage()
        // does for a full upgrade.
        if (level == 5) sender->setEnabled(false);
        Analytics::getInstance()->logEvent(magnet ? "magnet_upgrade" : "shield_upgrade", {{"new_level", format("level_%i", level + 1)}});
    }
    CoinDisplay::refresh(getHost(), PlayerProgress::coins());
}
