// ZTavoItemHolder: an object that holds items which a view shows as they are rather than making
// delegates for them (a container's content model: a tab bar's buttons, a menu's entries). It
// announces a change of its items as a change of its property "count", and tells the views that
// show them first, so that whatever reads a view when the count changes (its content size) finds
// it showing the new items.
#pragma once

#include <vector>

class ZTavoItem;

class ZTavoItemHolder {
public:
    class View {
    public:
        virtual void heldItemsChanged() = 0;

    protected:
        View() = default;
        ~View() = default;
        View(const View &) = delete;
        View &operator=(const View &) = delete;
    };

    virtual int heldItemCount() const = 0;
    virtual ZTavoItem *heldItem(int index) const = 0;
    // A view that shows the items; it leaves before it goes.
    void addView(View *view);
    void removeView(View *view);
    // The items changed: each view shows them again now.
    void tellViews();

protected:
    ZTavoItemHolder() = default;
    virtual ~ZTavoItemHolder();
    ZTavoItemHolder(const ZTavoItemHolder &) = delete;
    ZTavoItemHolder &operator=(const ZTavoItemHolder &) = delete;

private:
    std::vector<View *> views_;
};
