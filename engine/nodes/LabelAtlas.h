// LabelAtlas: shared pages for the rendered text of TrueType labels, so labels drawn one
// after another take one draw call instead of one each. A label puts its pixels in a free
// place on a page, with a one-pixel border copied from its own edges (linear filtering then
// samples exactly as at the edge of a texture of its own), and gives the place back when its
// text changes or it goes away. Pages keep their pixels; the GL backend uploads only the
// rows that changed. Text too big for a page keeps a texture of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/sprites/Texture2D.h"

namespace eng {

class LabelAtlas {
public:
    // Where a label's pixels are: the rectangle without its border, pixels from the page's
    // top-left.
    struct Place {
        RefPtr<Texture2D> page;
        int x = 0, y = 0, width = 0, height = 0;
        explicit operator bool() const { return static_cast<bool>(page); }
    };

    // Wide and low: a line of text at the content scale may be 1500 pixels wide.
    static constexpr int kDefaultPageWidth = 2048;
    static constexpr int kDefaultPageHeight = 512;  // 4 MB a page; another page comes when needed
    static constexpr size_t kMaxPages = 4;

    static LabelAtlas* getInstance();
    // Forgets every page (tests); labels still on one keep it alive until they change.
    static void destroyInstance();

    LabelAtlas(int pageWidth = kDefaultPageWidth, int pageHeight = kDefaultPageHeight);
    // Pages made from now on have this size (tests use small ones).
    void setPageSize(int width, int height) {
        pageWidth_ = width;
        pageHeight_ = height;
    }

    // Copies width × height premultiplied RGBA8 pixels (row 0 at the top) onto a page; an
    // empty place when they fit no page.
    Place add(const uint8_t* rgba, int width, int height);
    // Gives the place back (a place of a forgotten atlas is ignored) and empties it.
    void remove(Place& place);
    // Drops the pages no label is on (the director calls it some time after a screen
    // changed, so a label that changes its text does not make a page anew each time).
    void releaseEmptyPages();

    size_t getPageCount() const { return pages_.size(); }
    Texture2D* getPage(size_t index) const { return pages_[index].texture.get(); }
    bool isPage(const Texture2D* texture) const;
    // Places in use on all pages.
    size_t getPlaceCount() const;

private:
    struct Span {
        int x, width;
    };
    struct Shelf {
        int y, height;
        std::vector<Span> free;  // sorted by x, never touching
    };
    // Shelves are kept in order from the top.
    struct Page {
        RefPtr<Texture2D> texture;
        std::vector<Shelf> shelves;
        int bottom = 0;  // first row under the last shelf
        size_t places = 0;
    };

    // Reserves a w × h box on the page: its top-left, or false.
    static bool reserve(Page& page, int w, int h, int& x, int& y);
    static bool isEmpty(const Shelf& shelf, int pageWidth);
    static void release(Page& page, int x, int y, int w);

    std::vector<Page> pages_;
    int pageWidth_, pageHeight_;
};

}  // namespace eng
