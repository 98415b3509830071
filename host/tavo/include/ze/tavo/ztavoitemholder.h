// ZTavoItemHolder: an object that holds items which a view shows as they are rather than making
// delegates for them (a container's content model: a tab bar's buttons, a menu's entries). It
// announces a change of its items as a change of its property "count".
#pragma once

class ZTavoItem;

class ZTavoItemHolder {
public:
    virtual int heldItemCount() const = 0;
    virtual ZTavoItem *heldItem(int index) const = 0;

protected:
    ZTavoItemHolder() = default;
    virtual ~ZTavoItemHolder();
    ZTavoItemHolder(const ZTavoItemHolder &) = default;
    ZTavoItemHolder &operator=(const ZTavoItemHolder &) = default;
};

#include "ze/tavo/ztavoitem.h"

#include <vector>

// The items a holder keeps, in order; items destroyed elsewhere drop out.
class ZTavoItemList {
public:
    int count() const;
    ZTavoItem *at(int index) const;
    bool contains(const ZTavoItem *item) const;
    // Out-of-range indexes are clamped; a null item or one already held is ignored (false).
    bool insert(int index, ZTavoItem *item);
    bool remove(int index);

private:
    void prune() const;
    mutable std::vector<ZPointer<ZTavoItem>> items_;
};
