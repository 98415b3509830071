// The scene module's item and helper types (module "ZeTavo") besides ZTavoItem: shapes, text,
// positioners, views, transforms, validators, animations and states, the attached objects
// (`Window`, `Component`, `ListView`) and the enumeration holders `Ze` and `Easing`.
// Each class is a row of ztavoclasses.def and declared as data in ztavoscene.cpp; the few with
// behaviour are declared here by hand.
#pragma once

#include "ze/dek/zdekinstantiator.h"
#include "ze/dek/zdekrebuildguard.h"
#include "ze/tavo/ztavochildren.h"
#include "ze/tavo/ztavoitemholder.h"
#include "ze/tavo/ztavoitem.h"
#include "ze/tavo/ztavolayoutrounds.h"
#include "ze/tavo/ztavovalues.h"
#include "ze/zdeferredupdate.h"

#include <functional>
#include <optional>

class ZTavoPen;

class ZTavoRectangle : public ZTavoItem {
    ZE_OBJECT
public:
    explicit ZTavoRectangle(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType;
    ZTavoPen *border() const { return border_; }

private:
    ZTavoPen *border_;
};

// Row and Column place their visible child items one after another, `spacing` apart, inside their
// paddings (a Row from the right when its layoutDirection is RightToLeft); a Grid places them in
// cells, row by row (or column by column for the flow TopToBottom), in `columns` columns (or as many
// as `rows` rows need; 4 when neither is set), each column as wide and each row as high as its
// largest child, `columnSpacing` and `rowSpacing` apart. A child keeps its own size, and the
// position its own binding or an assignment gives it. Their implicit size is the children's extent
// plus the paddings. Items of no size (a Repeater) take no room.
class ZTavoPositioner : public ZTavoItem {
    ZE_OBJECT
public:
    enum class Flow { None, Horizontal, Vertical, Grid };
    explicit ZTavoPositioner(ZObject *parent = nullptr, Flow flow = Flow::None);
    static const ZMetaTypeInterface pointerMetaType;
    Flow flow() const { return flow_; }
    // The children's extent along and across the flow (a grid's: its width and height), spacing
    // included, without the paddings. Measured again only after a child comes, goes, resizes or
    // hides, or a spacing or the grid's shape changes.
    struct Extent {
        double along = 0, across = 0;
    };
    Extent extent() const;

    // A child that takes room in the flow (visible, and of some size), with its size.
    struct Placed {
        ZTavoItem *item;
        double width, height;
    };

private:
    // The children that take room and their extent, as last measured; kept while the watch's
    // count of changes stays at `at`.
    struct Measure {
        std::vector<Placed> children;
        Extent extent;
        std::optional<unsigned> at;
    };
    const Measure &measure() const;
    void layOut();
    Flow flow_;
    ZTavoChildrenWatch watch_;
    mutable Measure measured_;
};
class ZTavoRow : public ZTavoPositioner {
    ZE_OBJECT
public:
    explicit ZTavoRow(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType;
};
class ZTavoColumn : public ZTavoPositioner {
    ZE_OBJECT
public:
    explicit ZTavoColumn(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType;
};
ZE_DECLARE_HOST_CLASS(ZTavoGrid, ZTavoPositioner) // constructed with the grid flow
// Far more instances than any control or view shows: a repeater's or a view's model beyond this
// many items is refused rather than made.
inline constexpr int kZTavoMaxModelItems = ZDekInstantiator::kMaxItems;

// Makes one instance of its delegate per model entry (a number of items, a list value, an item
// model) through the instantiator, with its context, as children of the repeater's parent item,
// which lays them out once they are all made. A repeater is for the items a control shows (a page
// indicator's dots): a model of more than kMaxCount items is refused with a warning (the engine's
// takeWarnings), and the repeater makes no instances for it. A model that holds items (a
// container's content model) it shows as they are, in the same place, following the holder's count.
class ZTavoRepeater : public ZTavoItem, private ZPropertyObserver {
    ZE_OBJECT
public:
    static constexpr int kMaxCount = kZTavoMaxModelItems;
    explicit ZTavoRepeater(ZObject *parent = nullptr);
    ~ZTavoRepeater() override;
    static const ZMetaTypeInterface pointerMetaType;
    ZObject *itemAt(int index) const;
    // Drops the instances and makes them again from the current model and delegate.
    void regenerate();
    // A model written: regenerates, unless it equals the one the instances were made from or
    // the instances write it while they are made (a loop, reported).
    void modelWritten(const ZVariant &model);

private:
    void watchSource(ZObject *source);
    void propertyChanged(ZObject *, int) override { regenerate(); }
    ZDekInstantiator instances_;               // made from the delegate
    std::vector<ZPointer<ZTavoItem>> shown_;   // held by the model, shown as they are
    ZPointer<ZObject> source_;                 // the holder whose count is followed
    ZDekRebuildGuard rebuild_{"the instances the repeater makes"};
};
// Declared here, not from the table, because the item view below derives from it.
ZE_DECLARE_HOST_CLASS(ZTavoFlickable, ZTavoItem)
// A view of a model's rows. For a model that is a number of rows (or a list value, an item
// model) it makes one instance of its delegate per row through the instantiator, with its
// context and limit; a model that holds items (a container's content model, a combo box's
// instance model) it shows as they are. It places the rows one after another along its
// orientation, `spacing` apart, reports `count`, `contentWidth` and `contentHeight` (0 when
// empty; a written value stays) and the `currentItem` at `currentIndex`, and makes its rows again
// when the model, the delegate or the model's row count changes, freeing the ones it made.
class ZTavoItemView : public ZTavoFlickable,
                      private ZPropertyObserver,
                      private ZDeferredUpdate::Client,
                      private ZTavoItemHolder::View {
    ZE_OBJECT
public:
    explicit ZTavoItemView(ZObject *parent = nullptr);
    ~ZTavoItemView() override;
    static const ZMetaTypeInterface pointerMetaType;
    int rowCount() const { return int(rows_.size()); }
    // The item of row `index`; null outside the rows.
    ZTavoItem *rowItem(int index) const;
    // The rows' extent: along the flow (spacing included) and across it.
    double contentWidth() const { return horizontal() ? along_ : across_; }
    double contentHeight() const { return horizontal() ? across_ : along_; }
    // Makes the rows again from the current model and delegate (once, after a batch of writes).
    void remake();
    // A model written: remakes the rows, unless it equals the one they were made from or the
    // rows write it while they are made (a loop, reported).
    void modelWritten(const ZVariant &model);
    // Places the rows again (after a change of orientation or spacing).
    void placeRows();
    // Each row as large as the view (the pages of a swipe view), following the view's size.
    void setRowsFillView(bool fill);

private:
    bool horizontal() const;
    void rebuild();
    void clearRows();
    void watchSource(ZObject *source);
    void heldItemsChanged() override;
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;
    void deferredUpdate() override;
    const ZObject *updatedObject() const override { return this; } // it makes its rows

    std::vector<ZPointer<ZTavoItem>> rows_;  // what the view shows, in row order
    ZDekInstantiator instances_;             // what it made for them
    ZPointer<ZObject> source_;               // a model object whose "count" it follows
    double along_ = 0, across_ = 0;
    ZTavoLayoutRounds placeRounds_; // of placing the rows (cells), reported when they never settle
    bool rebuildPending_ = false, placePending_ = false, busy_ = false, rowsFillView_ = false;
    ZDekRebuildGuard rebuild_{"the rows the view makes"};
};

// A window: the item that shows a scene, with the overlay item above its content where popups go.
class ZTavoWindow : public ZTavoItem {
    ZE_OBJECT
public:
    explicit ZTavoWindow(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoWindow*"
    ZTavoItem *overlay() const { return overlay_; }

private:
    ZTavoItem *overlay_;
};
// The window that shows `object`: the first above it through visual parents, then owners; null
// outside a window.
ZTavoWindow *zTavoWindowOf(const ZObject *object);

// Attached objects. `Window` tells an item about the window that shows it; `ListView` tells a
// delegate about its view.
// `Window.window`, `Window.width` and `Window.height` follow the window that shows the object
// (the item it belongs to, or any item above it, put into or taken out of a window, the window
// resized); outside a window they are null and the values last given (0 at first).
class ZTavoWindowAttached : public ZObject, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoWindowAttached(ZObject *parent = nullptr);
    ~ZTavoWindowAttached() override;
    static const ZMetaTypeInterface pointerMetaType;
    ZTavoWindow *window() const { return window_.data(); }

private:
    void follow();
    void unfollow();
    void propertyChanged(ZObject *object, int propertyIndex) override;
    std::vector<ZPointer<ZTavoItem>> chain_; // the items from the attachee up to the window
    ZPointer<ZTavoWindow> window_;
};

// `ListView.view` and `ListView.isCurrentItem` of a view's row: the view that shows it and whether
// it is the view's current item, kept up to date as the row is placed in a view and as the view's
// current index or rows change.
class ZTavoListViewAttached : public ZObject, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoListViewAttached(ZObject *row = nullptr);
    ~ZTavoListViewAttached() override;
    static const ZMetaTypeInterface pointerMetaType;

private:
    // Finds the view and the row's state again; the row's and the view's changes call it.
    void refresh();
    void propertyChanged(ZObject *object, int propertyIndex) override;
    ZPointer<ZTavoItem> row_;
    ZPointer<ZTavoItemView> view_; // the view watched
};

// `Component.onCompleted` / `onDestruction`: the signals "completed" and "destruction", emitted
// by the engine when the object is complete or about to be destroyed; each runs its handlers in
// the order they were connected (addHandler connects one from host code).
class ZTavoComponentAttached : public ZObject {
    ZE_OBJECT
public:
    enum Hook { Completed, Destruction };
    explicit ZTavoComponentAttached(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType;
    void addHandler(Hook hook, std::function<void()> handler);
    void run(Hook hook);
};

// The classes that are all declaration, from the module's class table.
#define ZE_CLASS(Class, Base, declare, element) ZE_DECLARE_HOST_CLASS(Class, Base)
#define ZE_CLASS_BY_HAND(Class, Base, declare, element)
#include "ze/tavo/ztavoclasses.def"
#undef ZE_CLASS
#undef ZE_CLASS_BY_HAND

// Declaration helpers shared by the scene and the implementation modules.
namespace ZTavoDecl {
// A property that is its stored value once written and `fallback` until then (e.g. leftPadding
// following padding, implicitWidth following the content).
ZMetaPropertyDecl fallbackProperty(const char *name, ZMetaType type, std::function<ZVariant(const ZObject *)> fallback,
                                   std::vector<const char *> dependsOn);
// The same for a number, with a typed read that builds no variant.
ZMetaPropertyDecl numberFallback(const char *name, std::function<double(const ZObject *)> fallback,
                                 std::vector<const char *> dependsOn);
// The value `key` has in an enumeration table as the class declares it (also when a test run
// gives the enumerations unusual values); 0 when the table has no such key.
int keyValue(const std::vector<ZMetaEnumKey> &keys, std::string_view key);
// The type of a pointer to the class of record `iface`, and a null pointer of it.
inline ZMetaType pointer(const ZMetaTypeInterface &iface) { return ZMetaType(&iface); }
inline ZVariant nullPointer(const ZMetaTypeInterface &iface) {
    void *null = nullptr;
    return ZVariant(ZMetaType(&iface), &null);
}
// `padding` and the four sides that follow it until written.
void paddings(ZClassDecl &decl);
// contentWidth/contentHeight from `text` and `font` by the text metrics, and implicitWidth/
// implicitHeight as content plus paddings until written.
void textImplicitSize(ZClassDecl &decl);
} // namespace ZTavoDecl

// Enumeration holders: the type records "Ze" and "ZDekEasingEnums" answer these meta-objects.
namespace ZTavoEnums {
const ZMetaObject *ze();
const ZMetaObject *easing();
extern const ZMetaTypeInterface zeMetaType;     // "Ze"
extern const ZMetaTypeInterface easingMetaType; // "ZDekEasingEnums"
const ZMetaObject *font();
extern const ZMetaTypeInterface fontMetaType; // "ZTavoFontEnums": Font.Normal, Font.DemiBold, ...
// "ZTavoColorValueType": the colour value type's wrapper, with its string constructor.
extern const ZMetaTypeInterface colorValueMetaType;
// The value of `key` in enumeration `enumName` of `meta` (or its bases); `fallback` when absent.
int value(const ZMetaObject *meta, const char *enumName, const char *key, int fallback = 0);
} // namespace ZTavoEnums
