// ZTavoLayoutRounds: what a layout that works in rounds (a container, a view, a control's content)
// changed in its last round. A round whose changes call for another is followed by one, up to a
// bound; when the bound is reached with a change still to follow, the layout changes what it
// follows: a binding loop through it. Each property the last round changed is then reported at its
// binding (at the object's class when it has none) by the engine that watches the object, so that
// the loop is named where it passes, not cut without a word.
#pragma once

#include "ze/zobject.h"

#include <vector>

class ZTavoLayoutRounds {
public:
    // Starts a round: what is noted from now on is what it changed.
    void beginRound();
    // A change told while the rounds run; `ofItem`: a property of an item laid out (a child, a
    // row, a cell), else of the layout's owner. Ignored between rounds.
    void note(ZObject *object, int property, bool ofItem);
    bool running() const { return running_; }
    // The rounds end. `settled`: the last round asked for no other. When it did, the items'
    // properties it changed are reported, or the owner's when it changed none of theirs.
    void end(bool settled, const char *through);

private:
    struct Change {
        ZPointer<ZObject> object;
        int property;
        bool ofItem;
    };
    std::vector<Change> changes_;
    bool running_ = false;
};
