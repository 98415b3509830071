// ZTavoControl: the behaviour-only base of every control of the templates module: paddings and
// insets resolved from their general forms, the available size, the implicit sizes of the content
// item and background, the palette, font and interaction states that documents bind to.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/tavo/ztavopalette.h"
#include "ze/templates/ztavofont.h"
#include "ze/templates/ztavoitemlink.h"
#include "ze/zdeferredupdate.h"

#include <memory>
#include <vector>

class ZTavoContentItems;

class ZTavoControl : public ZTavoItem, public ZTavoFontOwner {
    ZE_OBJECT
public:
    explicit ZTavoControl(ZObject *parent = nullptr);
    ~ZTavoControl() override;

    static const ZMetaTypeInterface pointerMetaType; // "ZTavoControl*"

    ZTavoPalette *palette() const { return palette_; }
    const ZTavoInheritedFont &inheritedFont() const override { return font_; }
    ZTavoItem *contentItem() const;
    ZTavoItem *background() const;

    // For the declarations' setter hooks: the item-pointer property `name` was written.
    void itemPropertyWritten(const char *name);

    // The items written inside the control that it lays out in its content area (a pane's, a
    // popup's); null for a control whose document's view shows its items (a container, a menu).
    const ZTavoContentItems *contentChildren() const { return contentChildren_; }
    // The layout is worked out again: the content children came, went or resized, or what a
    // derived class's content area depends on changed.
    void relayout();
    // The content children came, went or resized (a scroll view moves them into its flickable).
    virtual void contentChildrenChanged() { relayout(); }

protected:
    // Follows the item held in `property`; derived classes add theirs (the indicator, ...).
    void followItem(const char *property, const char *widthProperty, const char *heightProperty);
    void setContentChildren(const ZTavoContentItems *children) { contentChildren_ = children; }
    // Where the content item goes, and the content children from its top left corner: the padded
    // area (a page's and a dialog's between header and footer, a button box's as wide as its list).
    virtual ZTavoItem::Geometry contentArea() const;
    // Places the content children in `area`; each keeps its own size.
    virtual void layOutContentChildren(const ZTavoItem::Geometry &area);

private:
    // Lays the content item out in the padded area and the background in the inset area, again
    // whenever one of the control's properties that decide them changes (once at the end while
    // an engine builds the control's tree).
    class Layout : public ZPropertyObserver, private ZDeferredUpdate::Client {
    public:
        explicit Layout(ZTavoControl *control);
        void apply();
        // Applies now, or once the open batch of updates ends.
        void request() {
            if (!ZDeferredUpdate::defer(this)) apply();
        }

    private:
        void propertyChanged(ZObject *, int propertyIndex) override;
        void deferredUpdate() override { apply(); }
        ZTavoControl *control_;
        ZPointer<ZTavoItem> content_, background_; // the items laid out last
    };

    std::vector<std::unique_ptr<ZTavoItemLink>> links_;
    ZTavoPalette *palette_ = nullptr;
    ZTavoInheritedFont font_{this};
    const ZTavoContentItems *contentChildren_ = nullptr;
    Layout layout_{this};
};
