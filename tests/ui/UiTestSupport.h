// Shared pieces of the widget tests: a running scene on a fresh director, frames of plain
// textures registered in the frame cache, and a finger that sends touches through the
// director's event dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/sprites/Texture2D.h"
#include "engine/sprites/TextureCache.h"
#include "engine/ui/Widget.h"

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance().clear();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
    }

    static void frame(float dt = 1.0f / 60.0f) { eng::Director::getInstance()->mainLoop(dt); }
    static void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    // Runs frames until the predicate holds or the time runs out; returns whether it held.
    template <class Pred>
    static bool runUntil(Pred pred, float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            if (pred()) return true;
            frame();
        }
        return pred();
    }

    // A w × h frame of a plain opaque texture, registered under name.
    static void addFrame(const std::string& name, int w, int h) {
        const std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
        auto* texture = new eng::Texture2D();
        texture->initWithData(pixels.data(), w, h, true, 1.0f);
        eng::SpriteFrameCache::getInstance()->addSpriteFrame(
            eng::SpriteFrame::createWithTexture(texture, eng::Rect(0, 0, static_cast<float>(w), static_cast<float>(h))),
            name);
        texture->release();
    }

    static void dispatch(eng::EventTouch::EventCode code, eng::Touch& touch) {
        eng::EventTouch event(code, {&touch});
        eng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }

    // One finger: down at a point, moved through points, up (or cancelled).
    struct Finger {
        int id = 1;
        eng::Touch touch;
        explicit Finger(int touchId = 1) : id(touchId) {}
        void down(float x, float y) {
            touch = eng::Touch();
            touch.setTouchInfo(id, x, y);
            dispatch(eng::EventTouch::EventCode::Began, touch);
        }
        void move(float x, float y) {
            touch.setTouchInfo(id, x, y);
            dispatch(eng::EventTouch::EventCode::Moved, touch);
        }
        void up(float x, float y) {
            touch.setTouchInfo(id, x, y);
            dispatch(eng::EventTouch::EventCode::Ended, touch);
        }
        void cancel() { dispatch(eng::EventTouch::EventCode::Cancelled, touch); }
    };

    // Records touch event types as letters: B, M, E, C (and K for a click).
    static void record(eng::ui::Widget* widget, std::string* log) {
        widget->addTouchEventListener([log](eng::Ref*, eng::ui::TouchEventType type) {
            const char letters[] = {'B', 'M', 'E', 'C'};
            log->push_back(letters[static_cast<int>(type)]);
        });
        widget->addClickEventListener([log](eng::Ref*) { log->push_back('K'); });
    }

    eng::Scene* scene = nullptr;
};
