// ZDekRebuildGuard: the rebuild of the instances a model stands for (a view's rows, a repeater's
// instances), guarded against what those instances do. A model written while a rebuild runs (by
// the bindings of the instances it makes, or of what reads the count it announces) is a binding
// loop through those instances: it is reported at the model's binding and not followed, so the
// rebuild is never re-entered. A model equal to the one the instances were built from remakes
// nothing (unless it holds objects, which may stand for other entries now).
#pragma once

#include "ze/zobject.h"
#include "ze/zvariant.h"

#include <string>

class ZDekRebuildGuard {
public:
    // `instances` names them in the report ("the rows the view makes").
    explicit ZDekRebuildGuard(const char *instances) : instances_(instances) {}

    // Whether `model`, just written to property `modelProperty` of `object`, calls for a rebuild.
    bool modelWritten(ZObject *object, int modelProperty, const ZVariant &model);
    bool running() const { return running_; }

    // Reports a binding loop at the binding of property `property` of `object` (at the object's
    // class when it has none), through `through`, by the engine that watches the object; nothing
    // when no engine does. For the rounds of a layout that never settle as for a rebuild.
    static void reportLoop(ZObject *object, int property, const std::string &through);
    // Whether a binding's write, by the engine that watches `object`, is being made now: what a
    // change of `object` heard now passes on from. Its target and property when it is one of a
    // whole property (not of a field of a value type).
    static bool writtenByBinding(ZObject *object, ZObject **target, int *property);

    // A rebuild from `model` while it lives.
    class Rebuild {
    public:
        Rebuild(ZDekRebuildGuard &guard, const ZVariant &model);
        ~Rebuild();
        Rebuild(const Rebuild &) = delete;
        Rebuild &operator=(const Rebuild &) = delete;

    private:
        ZDekRebuildGuard &guard_;
    };

private:
    const char *instances_;
    ZVariant built_; // the model the instances were last built from
    bool hasBuilt_ = false;
    bool running_ = false;
    bool reported_ = false; // the loop of this rebuild was reported
};
