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
