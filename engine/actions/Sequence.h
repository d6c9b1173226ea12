// Runs actions one after another. Each child gets exactly update(1) when its time is over
// and is stopped before the next starts, so the sequence lands on the children's end
// values; a large step that skips several children still ends and starts each in order.
// Instant children fire once per run of the sequence.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace eng {

class Sequence : public ActionInterval {
public:
    // Null entries are skipped; no actions at all is a failure (null).
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    // create(a, b, c); a trailing nullptr is allowed and skipped.
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    // The reversed children in reverse order; null if one has no reverse.
    Sequence* reverse() const override;

    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

private:
    // Ends and starts children up to index (forward only).
    bool advanceTo(int index);
    bool startChild(int index);
    // Gives a child its end (update(1)); an instant child only once per run.
    void endChild(int index);

    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<float> ends_;                 // cumulative end time of each child
    int current_ = -1;                        // started child, -1 before the first
    bool currentRunning_ = false;             // started and not yet stopped
    bool currentFired_ = false;               // an instant current child has had its update
    std::vector<uint8_t> instantFired_;       // per child: an instant already fired this run
};

}  // namespace eng
