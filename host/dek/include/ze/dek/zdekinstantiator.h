// ZDekInstantiator: the one way a model's entries become delegate instances. Every view, the
// repeater, the tumbler's view and the combo box's instance model make, keep and free their
// instances through it, so that each instance sees the same context and the same limit holds
// everywhere.
//
// The context of an instance: `index` (the entry's number), `row` and `column` (where it stands;
// a list's entries stand in column 0), `modelData` (the entry's data) and `model` (an object that
// answers the entry's roles: the element itself when it is an object, else a ZDekModelRow of its
// `index`, `modelData` and `display`). A required property a delegate declares takes the context
// value or the entry's role of its name (`display`, `edit`, an object element's properties).
#pragma once

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekmodels.h"
#include "ze/zobject.h"
#include "ze/zvariant.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// The `model` of an instance whose entry is not an object: its `index`, `modelData` and `display`.
class ZDekModelRow : public ZObject {
    ZE_OBJECT
public:
    explicit ZDekModelRow(ZObject *parent = nullptr);
    // Row `index` whose data is `modelData`, shown as `display`.
    ZDekModelRow(ZObject *parent, int index, const ZVariant &modelData, const ZString &display);
    static const ZMetaTypeInterface pointerMetaType; // "ZDekModelRow*"
};

// An entry of a model as it is given to the instance made for it.
struct ZDekInstanceEntry {
    int index = 0, row = 0, column = 0;
    ZVariant modelData;
    ZObject *model = nullptr; // what the instance reads as `model`; null: a row of the entry is made
    ZString display;          // the entry's text (the made row's `display`)
    std::map<std::string, ZVariant> roles; // for the required properties of these names
};

class ZDekInstantiator {
public:
    // No view makes more instances than this; a model of more entries is refused, with a warning.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A fuzzer runs each input under sanitizers and coverage within a time limit per input, which
    // a hundred thousand instances (each with bindings and layout) alone can pass: there, fewer.
    static constexpr int kMaxItems = 1000;
#else
    static constexpr int kMaxItems = 100000;
#endif

    // `owner` names the element in the warning ("ListView"); the rows made as `model` are
    // children of `rowParent`.
    ZDekInstantiator(std::string owner, ZObject *rowParent);
    ~ZDekInstantiator(); // frees what it made
    ZDekInstantiator(const ZDekInstantiator &) = delete;
    ZDekInstantiator &operator=(const ZDekInstantiator &) = delete;
    // The element the warning names, for an owner that knows it only once it is made.
    void setOwner(std::string owner) { owner_ = std::move(owner); }

    using EntryAt = std::function<ZDekInstanceEntry(int)>;
    // Called for each instance as soon as it is made, before the next one is (to place it).
    using Made = std::function<void(ZObject *instance, int number)>;

    // Frees the instances made before and makes one instance of `delegate` in `parent` for each of
    // `count` entries. A count above kMaxItems makes none and warns once per make. An instance the
    // engine cannot make (its error stands) ends the make: nothing half made stays. False when
    // nothing could be made that should have been.
    bool make(ZDekComponent *delegate, ZObject *parent, double count, const EntryAt &entryAt, const Made &made = {});
    // The entries of `model` as a list shows them: entry i in row i, column 0.
    bool make(ZDekComponent *delegate, ZObject *parent, const ZDekModelEntries &model, const Made &made = {});
    // The entry `i` of a list model as make() gives it.
    static ZDekInstanceEntry listEntry(const ZDekModelEntries &model, int i);

    // Frees every instance and row it made, the newest first.
    void clear();
    int count() const { return int(instances_.size()); }
    ZObject *instance(int i) const;

private:
    std::string owner_;
    ZPointer<ZObject> rowParent_;
    std::vector<ZPointer<ZObject>> instances_;
    std::vector<ZPointer<ZObject>> rows_; // the ZDekModelRow contexts it made
};
