// Runs actions at the same time; lasts as long as the longest. A shorter child gets
// exactly update(1) at its own end and is then left alone; instant children fire once.
#pragma once

#include <vector>

#include "engine/actions/ActionInterval.h"

namespace eng {

class Spawn : public ActionInterval {
public:
    // Null entries are skipped; no actions at all is a failure (null).
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    // create(a, b, c); a trailing nullptr is allowed and skipped.
    template <class... More>
    static Spawn* create(FiniteTimeAction* first, More... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<char> finished_;              // child has had its update(1)
    bool running_ = false;
};

}  // namespace eng
