// The scene module's item and helper types (module "ZeTavo") besides ZTavoItem: shapes, text,
// positioners, views, transforms, validators, animations and states, the attached objects
// (`Window`, `Component`, `ListView`) and the enumeration holders `Ze` and `Easing`.
// Each class is declared as data in ztavoscene.cpp; the few with behaviour say so here.
#pragma once

#include "ze/tavo/ztavochildren.h"
#include "ze/tavo/ztavoitem.h"
#include "ze/tavo/ztavovalues.h"

#include <functional>

// A host class with its meta-object and its pointer type record "Class*".
#define ZE_TAVO_CLASS(Class, Base)                                                                     \
    class Class : public Base {                                                                        \
        ZE_OBJECT                                                                                      \
    public:                                                                                            \
        explicit Class(ZObject *parent = nullptr);                                                     \
        static const ZMetaTypeInterface pointerMetaType;                                               \
    };

// The pen of a rectangle's border: reached through `border`, owned by the rectangle.
ZE_TAVO_CLASS(ZTavoPen, ZObject)

class ZTavoRectangle : public ZTavoItem {
    ZE_OBJECT
public:
    explicit ZTavoRectangle(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType;
    ZTavoPen *border() const { return border_; }

private:
    ZTavoPen *border_;
};

ZE_TAVO_CLASS(ZTavoText, ZTavoItem)      // implicit size from text and font (ztavotextmetrics.h)
ZE_TAVO_CLASS(ZTavoTextInput, ZTavoItem) // likewise
ZE_TAVO_CLASS(ZTavoFocusScope, ZTavoItem)
// Row and Column place their visible child items one after another, `spacing` apart, inside their
// paddings (a Row from the right when its layoutDirection is RightToLeft); a child keeps its own
// size, and the position its own binding or an assignment gives it. Their implicit size is the
// children's extent plus the paddings. Items of no size (a Repeater) take no room. Grid places
// nothing yet.
class ZTavoPositioner : public ZTavoItem {
    ZE_OBJECT
public:
    enum class Flow { None, Horizontal, Vertical };
    explicit ZTavoPositioner(ZObject *parent = nullptr, Flow flow = Flow::None);
    static const ZMetaTypeInterface pointerMetaType;
    Flow flow() const { return flow_; }
    // The children's extent along and across the flow, spacing included, without the paddings.
    struct Extent {
        double along = 0, across = 0;
    };
    Extent extent() const;

private:
    void layOut();
    Flow flow_;
    ZTavoChildrenWatch watch_;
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
ZE_TAVO_CLASS(ZTavoGrid, ZTavoPositioner)
// Makes one instance of its delegate per model item (the model is a number of items),
// each given its `index` and `modelData`, as children of the repeater's parent item, which lays
// them out once they are all made. A repeater is for the items a control shows (a page
// indicator's dots): a model of more than kMaxCount items is refused with a warning (the engine's
// takeWarnings), and the repeater makes no instances for it.
class ZTavoRepeater : public ZTavoItem {
    ZE_OBJECT
public:
    static constexpr int kMaxCount = 100000;
    explicit ZTavoRepeater(ZObject *parent = nullptr);
    ~ZTavoRepeater() override;
    static const ZMetaTypeInterface pointerMetaType;
    ZObject *itemAt(int index) const;
    // Drops the instances and makes them again from the current model and delegate.
    void regenerate();

private:
    void dropInstances();
    std::vector<ZPointer<ZObject>> instances_;
    bool regenerating_ = false;
};
ZE_TAVO_CLASS(ZTavoFlickable, ZTavoItem)
ZE_TAVO_CLASS(ZTavoItemView, ZTavoFlickable)
ZE_TAVO_CLASS(ZTavoListView, ZTavoItemView)
ZE_TAVO_CLASS(ZTavoPath, ZObject)
ZE_TAVO_CLASS(ZTavoPathElement, ZObject)
ZE_TAVO_CLASS(ZTavoPathLine, ZTavoPathElement)
ZE_TAVO_CLASS(ZTavoTransform, ZObject)
ZE_TAVO_CLASS(ZTavoRotation, ZTavoTransform)
ZE_TAVO_CLASS(ZTavoTranslate, ZTavoTransform)
ZE_TAVO_CLASS(ZValidator, ZObject)
ZE_TAVO_CLASS(ZTavoIntValidator, ZValidator)
ZE_TAVO_CLASS(ZTavoBehavior, ZObject)
ZE_TAVO_CLASS(ZTavoAbstractAnimation, ZObject)
ZE_TAVO_CLASS(ZTavoPropertyAnimation, ZTavoAbstractAnimation)
ZE_TAVO_CLASS(ZTavoNumberAnimation, ZTavoPropertyAnimation)
ZE_TAVO_CLASS(ZTavoSmoothedAnimation, ZTavoNumberAnimation)
ZE_TAVO_CLASS(ZTavoAnimationGroup, ZTavoAbstractAnimation)
ZE_TAVO_CLASS(ZTavoSequentialAnimation, ZTavoAnimationGroup)
ZE_TAVO_CLASS(ZTavoPauseAnimation, ZTavoAbstractAnimation)
ZE_TAVO_CLASS(ZTavoAnimator, ZTavoAbstractAnimation)
ZE_TAVO_CLASS(ZTavoOpacityAnimator, ZTavoAnimator)
ZE_TAVO_CLASS(ZTavoXAnimator, ZTavoAnimator)
ZE_TAVO_CLASS(ZTavoTransition, ZObject)
ZE_TAVO_CLASS(ZTavoState, ZObject)
ZE_TAVO_CLASS(ZTavoPropertyChanges, ZObject)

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
ZE_TAVO_CLASS(ZTavoWindowAttached, ZObject)
ZE_TAVO_CLASS(ZTavoListViewAttached, ZObject)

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

// Declaration helpers shared by the scene and the implementation modules.
namespace ZTavoDecl {
// A property that is its stored value once written and `fallback` until then (e.g. leftPadding
// following padding, implicitWidth following the content).
ZMetaPropertyDecl fallbackProperty(const char *name, ZMetaType type, std::function<ZVariant(const ZObject *)> fallback,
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
