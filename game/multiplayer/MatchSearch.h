// MatchSearch: a quick-match search with the saved loadout, as the garage's multiplayer
// button starts one: the selected car, its selected skin, character and burnout effect, and
// the skin's upgrade level + 1.
#pragma once

class GCCallBack;

class MatchSearch {
public:
    // Makes sure the bridge exists, gives it the loadout and `listener`, and starts searching.
    static void startWithSavedLoadout(GCCallBack* listener);
};
