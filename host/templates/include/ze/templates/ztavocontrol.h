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

protected:
    // Follows the item held in `property`; derived classes add theirs (the indicator, ...).
    void followItem(const char *property, const char *widthProperty, const char *heightProperty);

private:
    // Lays the content item out in the padded area and the background in the inset area, again
    // whenever one of the control's properties that decide them changes (once at the end while
    // an engine builds the control's tree).
    class Layout : public ZPropertyObserver, private ZDeferredUpdate::Client {
    public:
        explicit Layout(ZTavoControl *control);
        void apply();

    private:
        void propertyChanged(ZObject *, int propertyIndex) override;
        void deferredUpdate() override { apply(); }
        ZTavoControl *control_;
        ZPointer<ZTavoItem> content_, background_; // the items laid out last
    };

    std::vector<std::unique_ptr<ZTavoItemLink>> links_;
    ZTavoPalette *palette_ = nullptr;
    ZTavoInheritedFont font_{this};
    Layout layout_{this};
};
